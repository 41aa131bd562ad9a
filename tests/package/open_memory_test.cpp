// The open command's peak memory stays under one fixed bound, whatever a package expands into.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "base/os_error.h"
#include "package/host_style.h"
#include "package/open_command.h"
#include "support/scoped_tmpdir.h"
#include "support/stored_zip.h"

namespace orbelune {
namespace {

using testing::read_file;
using testing::ScopedTmpdir;
using testing::stored_zip;
using testing::TempFolder;
using testing::write_file;
using testing::ZipEntry;

// What the open command's own work may add to the process's peak: the bound that the README
// states (each of these took under 3 MiB). The dictionary that xz or LZMA data asks for comes on
// top of it; none of these packages fills a large one.
constexpr long kBoundKib = 8 * 1024;

constexpr std::string_view kNoWeb =
    "Ce .orbelune ne contient pas de web viewer int\xC3\xA9gr\xC3\xA9. Il a \xC3\xA9t\xC3\xA9 cr\xC3\xA9\xC3\xA9 avec "
    "une version ant\xC3\xA9rieure de Orbelune. R\xC3\xA9g\xC3\xA9n\xC3\xA9rez le fichier depuis Orbelune Mac pour "
    "l'ouvrir ici.";

std::filesystem::path fixture(const std::string& name) {
  return std::filesystem::path(ORBELUNE_ZIP_FIXTURES_DIR) / name;
}

long peak_resident_kib() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

struct Measured {
  long peak_kib = -1;  // how far the open raised the peak
  std::string answer;  // the display name, or the message
};

// Opens the package in a child process, which sends back its peak's growth and the answer.
Measured open_in_child(const std::filesystem::path& package) {
  int ends[2];
  if (::pipe(ends) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    const long before = peak_resident_kib();
    const auto result = open_tour(package.string(), 8123);
    const std::string report = std::to_string(peak_resident_kib() - before) + "\n" +
                               (result ? result->project_name : result.error());
    const bool sent = ::write(ends[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
    ::_exit(sent ? 0 : 1);
  }
  ::close(ends[1]);
  std::string report;
  char buffer[4096];
  for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(n));
  ::close(ends[0]);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  const std::size_t line = report.find('\n');
  return {std::stol(report.substr(0, line)), report.substr(line + 1)};
}

std::vector<ZipEntry> many_files(std::size_t count, const std::string& data) {
  std::vector<ZipEntry> entries;
  for (std::size_t i = 0; i < count; ++i) entries.push_back({"f" + std::to_string(i), data});
  return entries;
}

// Names of 64 KiB, each naming 32,767 folders ("a/a/…/a/f"): too long for the system to create.
std::vector<ZipEntry> deep_names(std::size_t count) {
  std::vector<ZipEntry> entries;
  for (std::size_t i = 0; i < count; ++i) {
    std::string name;
    for (int depth = 0; depth < 32767; ++depth) name += std::string(1, static_cast<char>('a' + i)) + "/";
    entries.push_back({name + "f", "x"});
  }
  return entries;
}

class OpenMemory : public ::testing::Test {
 protected:
  TempFolder m_packages;
  TempFolder m_temp;
  // Tests may point TMPDIR elsewhere too; it is put back either way.
  ScopedTmpdir m_tmpdir{m_temp.path()};
};

TEST_F(OpenMemory, StaysUnderTheBoundForHostilePackages) {
  const std::string failed = "Extraction \xC3\xA9\x63hou\xC3\xA9\x65 : ";
  const std::string xz_over = failed + "xz data needs more memory to decode than the limit of 257 MiB";
  const std::string lzma_over = failed + "LZMA data needs more memory to decode than the limit of 257 MiB";
  const std::string long_project = "Visite \xC3\xA9tendue";  // the name in each large project.json below
  write_file(m_packages.path() / "many_small.zip", stored_zip(many_files(6000, "x")));
  write_file(m_packages.path() / "many_empty.zip", stored_zip(many_files(400, "")));
  write_file(m_packages.path() / "deep_names.zip", stored_zip(deep_names(4)));
  const struct {
    std::filesystem::path package;
    std::string answer;
  } cases[] = {
      {m_packages.path() / "many_small.zip", std::string(kNoWeb)},  // 6,000 one-byte files
      {m_packages.path() / "many_empty.zip", std::string(kNoWeb)},  // 400 empty files
      {m_packages.path() / "deep_names.zip", failed + base::os_error_text(ENAMETOOLONG)},  // 131,068 folders
      {fixture("large_zeros.zip"), std::string(kNoWeb)},            // a 128 MiB entry
      {fixture("large_page.zip"), "Visite Orbelune"},               // a 64 MiB page, patched
      {fixture("large_project.zip"), "Grande visite"},              // a 100 MB project.json
      {fixture("project_spaces.zip"), long_project},                // 400 MB of white space after the value
      {fixture("project_nulls.zip"), long_project},                 // 100 MB of null, in an array
      {fixture("project_arrays.zip"), long_project},                // 100 MB of [], in an array
      {fixture("project_long_string.zip"), long_project},           // a 300 MB string before the name
      {fixture("project_long_number.zip"), long_project},           // a 300 MB number after the name
      {fixture("project_long_integer.zip"), "Visite Orbelune"},     // one too large for a double
      {fixture("xz_dict_4g.zip"), xz_over},                         // 64 MiB claiming 4 GiB
      {fixture("lzma_dict_4g.zip"), lzma_over},                     // 300 MiB claiming 4 GiB
      {fixture("xz_dict_384m.zip"), xz_over},
      {fixture("xz_9e.zip"), std::string(kNoWeb)},                  // the strongest settings still open
      {fixture("lzma_9e.zip"), std::string(kNoWeb)},
      {fixture("7zip_lzma_ultra.zip"), std::string(kNoWeb)},
      {fixture("xz_dict_256m.zip"), std::string(kNoWeb)},
      {fixture("lzma_dict_4g_small.zip"), std::string(kNoWeb)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.package.filename().string());
    const Measured measured = open_in_child(c.package);
    EXPECT_EQ(measured.answer, c.answer);
    EXPECT_GE(measured.peak_kib, 0) << "the child failed";
    EXPECT_LT(measured.peak_kib, kBoundKib);
  }
}

// The large page comes out of the stream byte for byte as a whole read would make it.
TEST_F(OpenMemory, LargePageIsPatchedBeforeItsHeadEnd) {
  const auto result = open_tour(fixture("large_page.zip").string(), 8123);
  ASSERT_TRUE(result) << result.error();
  const std::string page = read_file(std::filesystem::path(result->extraction_folder) / "web/tour/index.html");
  const std::string padding = "<!-- padding -->";
  const std::string head = "<html><head><title>t</title>";
  const std::string tail = "  " + std::string(kHostStyleBlock) + "\n</head><body></body></html>";
  ASSERT_EQ(page.size(), head.size() + 4 * 1024 * 1024 * padding.size() + tail.size());
  EXPECT_TRUE(page.starts_with(head + padding));
  EXPECT_TRUE(page.ends_with(padding + tail));
}

}  // namespace
}  // namespace orbelune
