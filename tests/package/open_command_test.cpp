/*
 * Tests open_tour, which takes a package path and an optional local server port, extracts the zip
 * into a new folder under TMPDIR, patches the tour page and returns the viewer address, the folder
 * and the project name, or a message on failure. The OpenCommand fixture keeps packages and
 * extraction folders in two separate temporary folders and points TMPDIR at the second, so
 * folders() lists exactly what the opens created. The later tests check the pieces of the answer
 * on their own: folder naming and creation, JSON serialisation and address encoding.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <set>
#include <string>

#include "package/extraction_folder.h"
#include "package/open_command.h"
#include "server/served_folders.h"
#include "support/small_tmpfs.h"
#include "support/scoped_tmpdir.h"
#include "support/stored_zip.h"

namespace orbelune {
namespace {

using testing::read_file;
using testing::ScopedTmpdir;
using testing::SmallTmpfs;
using testing::stored_zip;
using testing::TempFolder;
using testing::write_file;
using testing::ZipEntry;

// The message expected when a package has no web folder; it is compared byte for byte, with its
// accented letters written as UTF-8 escapes.
constexpr std::string_view kNoWeb =
    "Ce .orbelune ne contient pas de web viewer int\xC3\xA9gr\xC3\xA9. Il a \xC3\xA9t\xC3\xA9 cr\xC3\xA9\xC3\xA9 avec "
    "une version ant\xC3\xA9rieure de Orbelune. R\xC3\xA9g\xC3\xA9n\xC3\xA9rez le fichier depuis Orbelune Mac pour "
    "l'ouvrir ici.";

// A minimal package that opens: a project name and a tour page under web/tour, which the viewer
// address then points at.
const std::vector<ZipEntry> kTour = {
    {"project.json", R"({"name":"Visite du phare"})"},
    {"web/tour/index.html", "<html><head></head><body>tour</body></html>"},
    {"web/tour/tour.js", "console.log(1)"},
};

// Each test gets its own temporary directory, so the folders an open creates can be listed.
class OpenCommand : public ::testing::Test {
 protected:
  // Writes the entries as a zip into m_packages, which lies outside TMPDIR, so packages never
  // appear among the extraction folders.
  std::filesystem::path package(const std::vector<ZipEntry>& entries, std::string name = "tour.orbelune") {
    const auto path = m_packages.path() / name;
    write_file(path, stored_zip(entries));
    return path;
  }
  std::set<std::filesystem::path> folders() const {
    std::set<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(m_temp.path())) found.insert(entry.path());
    return found;
  }
  // Expects exactly one extraction folder; with none it returns an empty path, so the caller's
  // later checks fail instead of reading from an empty set.
  std::filesystem::path only_folder() const {
    const auto all = folders();
    EXPECT_EQ(all.size(), 1u);
    return all.empty() ? std::filesystem::path() : *all.begin();
  }

  TempFolder m_packages;
  // Declared before m_tmpdir, which is initialised from its path; members initialise in
  // declaration order, so swapping them would read a folder not yet constructed.
  TempFolder m_temp;
  // Tests may point TMPDIR elsewhere too; it is put back either way.
  ScopedTmpdir m_tmpdir{m_temp.path()};
};

TEST_F(OpenCommand, OpensATourAndAnswersWithItsAddress) {
  const auto result = open_tour(package(kTour).string(), 8123);
  ASSERT_TRUE(result) << result.error();
  const auto folder = only_folder();
  // The name is the prefix followed by lowercase hex digits, and the address is the server root,
  // then that name, then the page's path inside the folder.
  EXPECT_TRUE(std::regex_match(folder.filename().string(), std::regex("orbelune-[0-9a-f]+")));
  EXPECT_EQ(result->viewer_url, "http://127.0.0.1:8123/" + folder.filename().string() + "/web/tour/index.html");
  EXPECT_EQ(result->extraction_folder, folder.string());
  EXPECT_EQ(result->project_name, "Visite du phare");
  EXPECT_NE(read_file(folder / "web/tour/index.html").find("orbelune-shell-hides"), std::string::npos);
  EXPECT_TRUE(is_registered_extraction_folder(folder.native()));
  struct stat info;
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u) << "the folder is private to the user";
}

TEST_F(OpenCommand, FailuresGiveTheirMessages) {
  struct Case {
    const char* label;
    std::vector<ZipEntry> entries;
    std::optional<std::uint16_t> port;
    std::string message;
    std::vector<std::string> left_on_disk;  // relative to the extraction folder
  };
  // Each case clears the folders first so only_folder sees this open's folder alone; left_on_disk
  // shows that a failure after extraction leaves the extracted files in place. The missing port
  // fails a package that is otherwise valid.
  const Case cases[] = {
      {"no web", {{"project.json", "{}"}, {"other/index.html", "x"}}, 8123, std::string(kNoWeb),
       {"project.json", "other/index.html"}},
      {"web is a file", {{"web", "x"}}, 8123, "web/{nom}/index.html introuvable dans le .orbelune", {"web"}},
      {"no tour page", {{"web/tour/app.js", "x"}}, 8123, "web/{nom}/index.html introuvable dans le .orbelune",
       {"web/tour/app.js"}},
      {"no local server", kTour, std::nullopt, "Serveur HTTP local non d\xC3\xA9marr\xC3\xA9",
       {"project.json", "web/tour/index.html"}},
  };
  for (const auto& c : cases) {
    for (const auto& f : folders()) std::filesystem::remove_all(f);
    const auto result = open_tour(package(c.entries).string(), c.port);
    ASSERT_FALSE(result) << c.label;
    EXPECT_EQ(result.error(), c.message) << c.label;
    const auto folder = only_folder();
    for (const auto& f : c.left_on_disk) EXPECT_TRUE(std::filesystem::exists(folder / f)) << c.label << ": " << f;
  }
  // Pins the message's length in bytes, 176, so a change to its escapes shows up here.
  EXPECT_EQ(kNoWeb.size(), 176u);
}

// Even when the open fails for want of a port, the page on disk already carries the marker.
TEST_F(OpenCommand, WithoutServerThePageIsStillPatched) {
  ASSERT_FALSE(open_tour(package(kTour).string(), std::nullopt));
  EXPECT_NE(read_file(only_folder() / "web/tour/index.html").find("orbelune-shell-hides"), std::string::npos);
}

// A patch that cannot be written whole is no failure of the open: the tour opens with its page as
// it came from the package, not cut short by a full disk. The package fits to the block (its page
// in two, a block for each of its two folders), which tmpfs does not charge for folders: two blocks
// are left, and the patched page beside the old one needs three.
TEST_F(OpenCommand, FullDiskOpensTheTourUnpatched) {
  const SmallTmpfs disk(4 * 4096);
  if (!disk.mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here";
  // 25 bytes before the padding, 8095 of padding and 14 after give 8134, which fits in two
  // 4096-byte blocks.
  const std::string page = "<html><head></head><body>" + std::string(8095, 'x') + "</body></html>";
  ASSERT_EQ(page.size(), 8134u);
  const auto path = package({{"web/tour/index.html", page}}).string();
  ::setenv("TMPDIR", disk.path().c_str(), 1);
  const auto result = open_tour(path, 8123);
  ASSERT_TRUE(result) << result.error();
  EXPECT_TRUE(result->viewer_url.ends_with("/web/tour/index.html")) << result->viewer_url;
  const auto tour = std::filesystem::path(result->extraction_folder) / "web/tour";
  EXPECT_TRUE(read_file(tour / "index.html") == page) << "the page is not the one of the package";
  // Only the page is left in its folder: no partly written patched file remains beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tour), {}), 1) << "no file besides the page";
}

// The existence check comes before any folder is created, so nothing appears in TMPDIR; the
// message repeats the path as given, accent included.
TEST_F(OpenCommand, MissingPackageCreatesNoFolder) {
  const std::string path = (m_packages.path() / "absent é.orbelune").string();
  const auto result = open_tour(path, 8123);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Fichier introuvable : " + path);
  EXPECT_TRUE(folders().empty());
}

TEST_F(OpenCommand, PathWithNulIsNotFound) {
  using namespace std::string_literals;
  // The embedded NUL makes the path name no file even though the part before it is a real package;
  // the message still carries the whole string, NUL and suffix included.
  const std::string path = package(kTour).string() + "\0.txt"s;
  const auto result = open_tour(path, 8123);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Fichier introuvable : " + path);
  EXPECT_TRUE(folders().empty());
}

// Each failure below comes after the extraction folder was made, and that folder stays, empty; it
// is removed between cases so only_folder counts one.
TEST_F(OpenCommand, ExtractionFailuresKeepTheFolder) {
  const auto not_zip = m_packages.path() / "notes.orbelune";
  write_file(not_zip, "just some text, no archive");
  auto result = open_tour(not_zip.string(), 8123);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Extraction \xC3\xA9\x63hou\xC3\xA9\x65 : invalid Zip archive: Could not find EOCD");
  EXPECT_TRUE(std::filesystem::is_empty(only_folder()));

  std::filesystem::remove_all(only_folder());
  result = open_tour(m_packages.path().string(), 8123);  // a folder passes the existence check
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Extraction \xC3\xA9\x63hou\xC3\xA9\x65 : Is a directory (os error 21)");
  EXPECT_TRUE(std::filesystem::is_empty(only_folder()));

  std::filesystem::remove_all(only_folder());
  const auto pipe = m_packages.path() / "pipe.orbelune";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  ::alarm(10);  // opening a pipe without a writer must not wait; a hang ends the test program
  result = open_tour(pipe.string(), 8123);
  ::alarm(0);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Extraction \xC3\xA9\x63hou\xC3\xA9\x65 : not a regular file");
  EXPECT_TRUE(std::filesystem::is_empty(only_folder()));
}

// A project name that is not a string falls back to the default name, while an empty string is
// kept as it is.
TEST_F(OpenCommand, DefaultsAndEscapedAddresses) {
  const auto result = open_tour(
      package({{"project.json", R"({"name":42})"}, {"web/Ma visite \xC3\xA9t\xC3\xA9 #1/index.html", "<p>"}}).string(),
      80);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->project_name, "Visite Orbelune");
  // Spaces, the accented letters' UTF-8 bytes and '#' are percent-encoded, so the folder name
  // stays one path segment.
  EXPECT_TRUE(result->viewer_url.ends_with("/web/Ma%20visite%20%C3%A9t%C3%A9%20%231/index.html")) << result->viewer_url;
  EXPECT_TRUE(result->viewer_url.starts_with("http://127.0.0.1:80/orbelune-"));

  for (const auto& f : folders()) std::filesystem::remove_all(f);
  const auto empty_name = open_tour(package({{"project.json", R"({"name":""})"}, {"web/index.html", ""}}).string(), 80);
  ASSERT_TRUE(empty_name);
  EXPECT_EQ(empty_name->project_name, "");
  // A page directly under web is accepted as well as one in a named folder below it.
  EXPECT_TRUE(empty_name->viewer_url.ends_with("/web/index.html"));
}

// Missing parents of TMPDIR are created; when a component is a file, the system error comes back
// after the prefix "mkdir temp: ".
TEST_F(OpenCommand, TemporaryDirectoryIsCreatedOrItsErrorReported) {
  const auto path = package(kTour).string();
  const auto missing = m_temp.path() / "missing" / "deeper";
  ::setenv("TMPDIR", missing.c_str(), 1);
  const auto created = open_tour(path, 8123);
  ASSERT_TRUE(created) << created.error();
  EXPECT_EQ(std::filesystem::path(created->extraction_folder).parent_path(), missing);

  write_file(m_temp.path() / "a-file", "x");
  ::setenv("TMPDIR", (m_temp.path() / "a-file" / "below").c_str(), 1);
  const auto refused = open_tour(path, 8123);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "mkdir temp: Not a directory (os error 20)");
}

// Back-to-back opens still get distinct folders, because creation skips names that are already
// taken.
TEST_F(OpenCommand, TwoOpensOfOnePackageGiveTwoFolders) {
  const auto path = package(kTour).string();
  const auto first = open_tour(path, 8123);
  const auto second = open_tour(path, 8123);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->extraction_folder, second->extraction_folder);
  EXPECT_EQ(folders().size(), 2u);
}

TEST(ExtractionFolder, NameIsTheNanosecondCountInHex) {
  using std::chrono::seconds;
  using std::chrono::system_clock;
  // 1,700,000,000 s is 1.7e18 ns, printed in lowercase hex without padding; times before the epoch
  // and the epoch itself both give 0.
  EXPECT_EQ(extraction_folder_name(nanoseconds_since_epoch(system_clock::time_point(seconds(1'700'000'000)))),
            "orbelune-17979cfe362a0000");
  EXPECT_EQ(extraction_folder_name(nanoseconds_since_epoch(system_clock::time_point(seconds(-5)))), "orbelune-0");
  EXPECT_EQ(extraction_folder_name(nanoseconds_since_epoch(system_clock::time_point())), "orbelune-0");
  // The count is 128 bits wide, so values past 2^64 print more than 16 hex digits.
  const unsigned128 beyond64 = static_cast<unsigned128>(1) << 64;
  EXPECT_EQ(extraction_folder_name(beyond64 + 0xab), "orbelune-100000000000000ab");
}

TEST(ExtractionFolder, NeverReusesATakenName) {
  TempFolder temp;
  // 100 and 101 are 0x64 and 0x65; with both names taken, one by a folder and one by a link,
  // creation moves on to 102, which is 0x66.
  std::filesystem::create_directory(temp.path() / "orbelune-64");  // planted folder for the count 100
  std::filesystem::create_symlink("/", temp.path() / "orbelune-65");  // planted link for 101
  const auto folder = create_extraction_folder(temp.path(), 100);
  ASSERT_TRUE(folder) << folder.error();
  EXPECT_EQ(*folder, temp.path() / "orbelune-66");
  EXPECT_TRUE(std::filesystem::is_empty(*folder));
}

TEST(ExtractionFolder, ReportsTheSystemError) {
  TempFolder temp;
  write_file(temp.path() / "file", "x");
  // The base path is a file, so creating a folder below it fails with ENOTDIR's text and code.
  const auto folder = create_extraction_folder(temp.path() / "file", 1);
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error(), "Not a directory (os error 20)");
}

TEST(OpenTourResult, SerialisesCompactWithEscapes) {
  OpenTourResult result{
      .viewer_url = "http://127.0.0.1:1/a b/é",
      .extraction_folder = "/tmp/q\"uo\\te\t\n\r\b\f\x01/x",
      .project_name = "",
  };
  // Quote, backslash and control characters are escaped, with 0x01 written as u0001 after a
  // backslash, while spaces and non-ASCII UTF-8 pass through unchanged and fields are joined
  // without spaces.
  EXPECT_EQ(serialize_open_tour_result(std::move(result)),
            "{\"viewer_url\":\"http://127.0.0.1:1/a b/\xC3\xA9\","
            "\"extraction_folder\":\"/tmp/q\\\"uo\\\\te\\t\\n\\r\\b\\f\\u0001/x\",\"project_name\":\"\"}");
}

// Each path component is percent-encoded on its own with uppercase hex: unreserved characters, the
// sub-delimiters, ':' and '@' stay as they are, '%' becomes %25 so an existing escape is not read
// as one, and '/' separators, even doubled ones, are kept.
TEST(ViewerUrl, EncodesEachComponentAsAPathSegment) {
  const struct {
    const char* relative;
    const char* path;  // what follows "http://127.0.0.1:65535/"
  } cases[] = {
      {"orbelune-1/web/tour/index.html", "orbelune-1/web/tour/index.html"},
      {"orbelune-1/web/a#b/index.html", "orbelune-1/web/a%23b/index.html"},
      {"orbelune-1/web/a?b/index.html", "orbelune-1/web/a%3Fb/index.html"},
      {"orbelune-1/web/p%41/index.html", "orbelune-1/web/p%2541/index.html"},
      {"orbelune-1/web/sp ace/index.html", "orbelune-1/web/sp%20ace/index.html"},
      {"orbelune-1/web/visite \xC3\xA9t\xC3\xA9/index.html", "orbelune-1/web/visite%20%C3%A9t%C3%A9/index.html"},
      {"orbelune-1/web/-._~!$&'()*+,;=:@/index.html", "orbelune-1/web/-._~!$&'()*+,;=:@/index.html"},
      {"orbelune-1/web/\"<>[]\\^`{|}\x01\x7F/index.html",
       "orbelune-1/web/%22%3C%3E%5B%5D%5C%5E%60%7B%7C%7D%01%7F/index.html"},
      {"orbelune-1/web//index.html", "orbelune-1/web//index.html"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_viewer_url(65535, c.relative), std::string("http://127.0.0.1:65535/") + c.path) << c.relative;
  }
  EXPECT_EQ(format_viewer_url(0, "a"), "http://127.0.0.1:0/a");
}

}  // namespace
}  // namespace orbelune
