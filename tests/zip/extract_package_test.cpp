// Package extraction: what reaches the disk, what is skipped, and what stays after each failure.
#include "package/extract_package.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "support/small_ext4.h"
#include "support/small_tmpfs.h"
#include "support/stored_zip.h"
#include "zip_test_support.h"

namespace orbelune {
namespace {

using namespace zip::testing;
using Tree = std::vector<std::string>;

std::string os_text(int code) { return std::strerror(code) + std::string(" (os error ") + std::to_string(code) + ")"; }

// The extraction folder sits alone in a temporary folder, so anything written outside it shows.
struct Extraction {
  TempDir root;
  fs::path folder = root.path() / "orbelune-test";
  Extraction() { fs::create_directory(folder); }

  std::string run(const fs::path& package) {
    const auto extracted = extract_package(package, folder);
    return extracted ? std::string() : extracted.error();
  }
  Tree tree() const { return describe_tree(folder); }
  Tree outside() const { return describe_tree(root.path()); }
};

TEST(ExtractPackage, WritesFoldersAndFiles) {
  Extraction extraction;
  ASSERT_EQ(extraction.run(fixture("infozip_deflate.zip")), "");
  EXPECT_EQ(extraction.tree(), describe_tree(fixture("source")));
}

TEST(ExtractPackage, SkipsUnsafeNamesAndResolvesTheRest) {
  Extraction extraction;
  ASSERT_EQ(extraction.run(fixture("unsafe.zip")), "");
  EXPECT_EQ(extraction.tree(), (Tree{"b.txt: b\n", "c/", "c/d.txt: d\n", "kept.txt: kept\n", "web/", "web/tour/",
                                     "web/tour/index.html: <html>\n"}));
  EXPECT_EQ(extraction.outside().size(), extraction.tree().size() + 1);
}

TEST(ExtractPackage, DecodesNames) {
  struct Case {
    const char* archive;
    Tree want;
  } cases[] = {
      {"names.zip",
       {"bad\xef\xbf\xbd\xef\xbf\xbd(.txt: bad\xef\xbf\xbd\xef\xbf\xbd(.txt", "caf\xc3\xa9.txt: caf\xc3\xa9.txt",
        "na\xc3\xafve.txt: na\xc3\xafve.txt", "stale\xc3\xa9.txt: stale\xc3\xa9.txt",
        "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt: \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt"}},
      // Info-ZIP stores the UTF-8 bytes without the flag, so they read as code page 437.
      {"names_infozip.zip", {"caf\xe2\x94\x9c\xe2\x8c\x90.txt: caf\xc3\xa9\n"}},
      {"names_7zip.zip", {"caf\xc3\xa9.txt: caf\xc3\xa9\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive);
    Extraction extraction;
    ASSERT_EQ(extraction.run(fixture(c.archive)), "");
    EXPECT_EQ(extraction.tree(), c.want);
  }
}

TEST(ExtractPackage, LaterEntryReplacesEarlierFile) {
  Extraction extraction;
  ASSERT_EQ(extraction.run(fixture("duplicate.zip")), "");
  EXPECT_EQ(extraction.tree(), Tree{"dup.txt: second\n"});
}

TEST(ExtractPackage, ReplacesNamedFilesAndKeepsOthers) {
  Extraction extraction;
  write_file(extraction.folder / "dup.txt", "an old, much longer content\n");
  write_file(extraction.folder / "other.txt", "other\n");
  ASSERT_EQ(extraction.run(fixture("duplicate.zip")), "");
  EXPECT_EQ(extraction.tree(), (Tree{"dup.txt: second\n", "other.txt: other\n"}));
}

// Each failure ends the extraction at once; what was written before it stays, the failing
// entry's file is left empty when its data could not be read, and later entries never come.
struct FailureCase {
  const char* archive;
  std::string want_error;
  std::optional<Tree> want_tree;  // nothing: not pinned
};

const Tree before_only{"before.txt: before\n"};
const Tree before_and_empty{"bad.txt: ", "before.txt: before\n"};

const FailureCase failure_cases[] = {
    {"not_a_zip.orbelune", "invalid Zip archive: Could not find EOCD", Tree{}},
    {"truncated.zip", "invalid Zip archive: Could not find EOCD", Tree{}},
    {"encrypted_traditional.zip", "unsupported Zip archive: Password required to decrypt file", before_only},
    {"encrypted_aes.zip", "unsupported Zip archive: Password required to decrypt file", before_only},
    {"7zip_aes256.zip", "unsupported Zip archive: Password required to decrypt file", Tree{}},
    {"7zip_zipcrypto.zip", "unsupported Zip archive: Password required to decrypt file", Tree{}},
    {"unsupported_method.zip", "unsupported Zip archive: Compression method not supported", before_only},
    {"7zip_ppmd.zip", "unsupported Zip archive: Compression method not supported", std::nullopt},
    {"bad_local_header.zip", "invalid Zip archive: Invalid local file header", before_only},
    {"corrupt_stored.zip", "Invalid checksum", before_and_empty},
    {"corrupt_deflate.zip", "Corrupt Deflate data: invalid block type", before_and_empty},
    {"truncated_deflate.zip", "Unexpected end of compressed data", before_and_empty},
    {"wrong_size.zip", "invalid Zip archive: Uncompressed size mismatch", before_and_empty},
    {"corrupt_deflate64.zip", "invalid Deflate64 stream: invalid block type", before_and_empty},
    {"corrupt_bzip2.zip", "Corrupt bzip2 data: bad signature", before_and_empty},
    {"corrupt_lzma.zip", "Corrupt LZMA data: unsupported options", before_and_empty},
    {"corrupt_zstd.zip", "Corrupt Zstandard data: Unknown frame descriptor", before_and_empty},
    {"corrupt_xz.zip", "Corrupt xz data: unknown file format", before_and_empty},
    // An empty name and a lone "." name the extraction folder itself, which cannot become a file.
    {"empty_name.zip", os_text(EISDIR), before_only},
    {"dot_file.zip", os_text(EISDIR), before_only},
    // Written in pieces as it was decoded, then emptied when its checksum failed at the end.
    {"large_zeros_bad_crc.zip", "Invalid checksum", Tree{"zeros.bin: "}},
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.archive; }

class ExtractFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ExtractFailure, StopsWithTheErrorAndLeavesWhatWasWritten) {
  Extraction extraction;
  EXPECT_EQ(extraction.run(fixture(GetParam().archive)), GetParam().want_error);
  if (GetParam().want_tree) {
    EXPECT_EQ(extraction.tree(), *GetParam().want_tree);
  }
}

INSTANTIATE_TEST_SUITE_P(Archives, ExtractFailure, ::testing::ValuesIn(failure_cases), [](const auto& info) {
  std::string name = info.param.archive;
  name = name.substr(0, name.find('.'));
  return name;
});

// Only a regular file is read as a package; anything else is refused at once, before any wait
// and before anything is written.
TEST(ExtractPackage, PackageThatIsNoRegularFileIsRefusedAtOnce) {
  Extraction extraction;
  const fs::path pipe = extraction.root.path() / "pipe.orbelune";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const struct {
    fs::path package;
    std::string want_error;
  } cases[] = {
      {extraction.root.path() / "missing.orbelune", os_text(ENOENT)},
      {extraction.root.path(), os_text(EISDIR)},
      {pipe, "not a regular file"},  // no writer ever comes: a blocking open would wait for good
      {"/dev/null", "not a regular file"},
  };
  ::alarm(10);  // a hang ends the test program instead of stalling the run
  for (const auto& c : cases) {
    SCOPED_TRACE(c.package);
    EXPECT_EQ(extraction.run(c.package), c.want_error);
  }
  ::alarm(0);
  EXPECT_EQ(extraction.tree(), Tree{});
}

TEST(ExtractPackage, FileInTheWayOfAFolderGivesTheSystemError) {
  Extraction extraction;
  write_file(extraction.folder / "web", "a file\n");
  EXPECT_EQ(extraction.run(fixture("unsafe.zip")), os_text(ENOTDIR));
  EXPECT_EQ(extraction.tree(), (Tree{"b.txt: b\n", "web: a file\n"}));
}

TEST(ExtractPackage, WriteFailureGivesTheSystemError) {
  Extraction extraction;
  fs::create_symlink("/dev/full", extraction.folder / "dup.txt");
  EXPECT_EQ(extraction.run(fixture("duplicate.zip")), os_text(ENOSPC));
}

std::vector<testing::ZipEntry> many_files(std::size_t count, const std::string& data) {
  std::vector<testing::ZipEntry> entries;
  for (std::size_t i = 0; i < count; ++i) entries.push_back({"f" + std::to_string(i), data});
  return entries;
}

// What the recorded sizes take on disk, in whole blocks and in inodes, bounds what extraction
// writes; a package that cannot fit fails before its first write instead of filling the file
// system, and one that fits to the block is still extracted.
TEST(ExtractPackage, PackageThatCannotFitFailsBeforeWriting) {
  constexpr std::size_t mib = 1024 * 1024;
  const struct {
    const char* label;
    std::size_t disk_bytes;
    std::size_t disk_inodes;  // 0: the default
    std::optional<std::vector<testing::ZipEntry>> entries;  // nothing: 128 MiB of zeros, deflated
    std::string want_error;
  } cases[] = {
      {"exactly the free space", 2 * mib, 0, {{{"big.bin", std::string(2 * mib, 'x')}}}, ""},
      {"one byte more", 2 * mib, 0, {{{"big.bin", std::string(2 * mib + 1, 'x')}}}, os_text(ENOSPC)},
      {"128 MiB of zeros in a small package", 2 * mib, 0, std::nullopt, os_text(ENOSPC)},
      {"6,000 one-byte files take 6,000 blocks", 8 * mib, 0, many_files(6000, "x"), os_text(ENOSPC)},
      {"2,000 one-byte files fit in 8 MiB", 8 * mib, 0, many_files(2000, "x"), ""},
      {"each folder takes a block", 16 * 4096, 0,
       {{{"a/b/c/d/e/f", std::string(12 * 4096, 'x')}}}, os_text(ENOSPC)},
      // The root and the extraction folder hold two of the 300 inodes.
      {"400 empty files with 298 inodes free", 8 * mib, 300, many_files(400, ""), os_text(ENOSPC)},
      {"298 empty files with 298 inodes free", 8 * mib, 300, many_files(298, ""), ""},
      {"299 empty files with 298 inodes free", 8 * mib, 300, many_files(299, ""), os_text(ENOSPC)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const testing::SmallTmpfs disk(c.disk_bytes, c.disk_inodes);
    if (!disk.mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here";
    TempDir packages;
    fs::path package = fixture("large_zeros.zip");
    if (c.entries) {
      package = packages.path() / "package.orbelune";
      write_file(package, testing::stored_zip(*c.entries));
    }
    const fs::path folder = disk.path() / "orbelune-test";
    fs::create_directory(folder);
    const auto extracted = extract_package(package, folder);
    EXPECT_EQ(extracted ? std::string() : extracted.error(), c.want_error);
    if (c.want_error.empty()) {
      EXPECT_EQ(describe_tree(folder).size(), c.entries->size());
      EXPECT_EQ(fs::file_size(folder / c.entries->back().name), c.entries->back().data.size());
    } else {
      EXPECT_TRUE(fs::is_empty(folder));
    }
  }
}

// On ext4 a folder's names take blocks of their own: 2,000 empty files with 246-byte names need
// over 120 blocks of listing (about 190 measured), where a folder was counted one block and the
// extraction folder none. A package that cannot fit its listings fails before its first write;
// with room to spare it is extracted whole.
TEST(ExtractPackage, FolderListingsCountOnExt4) {
  std::vector<testing::ZipEntry> in_folder;
  std::vector<testing::ZipEntry> at_top;
  for (int i = 0; i < 2000; ++i) {
    std::string name = std::to_string(i);
    name.resize(246, 'x');
    in_folder.push_back({"d/" + name, ""});
    at_top.push_back({name, ""});
  }
  const struct {
    const char* label;
    const std::vector<testing::ZipEntry>& entries;
    std::uint64_t free_blocks;
    std::string want_error;
  } cases[] = {
      {"a folder's listing past the free blocks", in_folder, 120, os_text(ENOSPC)},
      {"the extraction folder's own listing past them", at_top, 120, os_text(ENOSPC)},
      {"a folder's listing with room to spare", in_folder, 400, ""},
      {"the extraction folder's own listing with room to spare", at_top, 400, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const testing::SmallExt4 disk(16 * 1024 * 1024, 4096);
    if (!disk.mounted()) GTEST_SKIP() << "an ext4 image cannot be made and mounted here";
    TempDir packages;
    const fs::path package = packages.path() / "package.orbelune";
    write_file(package, testing::stored_zip(c.entries));
    const fs::path folder = disk.path() / "orbelune-test";
    fs::create_directory(folder);
    ASSERT_TRUE(disk.leave_free(c.free_blocks));
    const auto extracted = extract_package(package, folder);
    EXPECT_EQ(extracted ? std::string() : extracted.error(), c.want_error);
    if (c.want_error.empty()) {
      EXPECT_TRUE(fs::exists(folder / c.entries.back().name));
    } else {
      EXPECT_TRUE(fs::is_empty(folder));
    }
  }
}

long peak_resident_kib() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A 128 MiB entry goes to disk through bounded buffers: in a child process, the extraction
// raises the peak resident set by far less than the entry's size.
TEST(ExtractPackage, LargeEntryIsStreamed) {
  Extraction extraction;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const long before = peak_resident_kib();
    if (!extract_package(fixture("large_zeros.zip"), extraction.folder)) ::_exit(1);
    ::_exit(peak_resident_kib() - before < 64 * 1024 ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the extraction failed; 2: it used 64 MiB or more";
  EXPECT_EQ(fs::file_size(extraction.folder / "zeros.bin"), 128u * 1024 * 1024);
}

}  // namespace
}  // namespace orbelune
