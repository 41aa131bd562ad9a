// The reader on archives of real writers, and on damaged archives.
#include "zip/archive.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "zip_test_support.h"

namespace orbelune::zip {
namespace {

using namespace testing;

struct ReadResult {
  std::map<std::string, std::string> files;  // name -> content
  std::vector<std::string> folders;
  std::string error;  // the first error's text, if any
};

ReadResult read_archive(const fs::path& path) {
  ReadResult result;
  auto file = ArchiveFile::open(path);
  if (!file) {
    result.error = archive_error_text(file.error());
    return result;
  }
  auto archive = open_archive(std::move(*file));
  if (!archive) {
    result.error = archive_error_text(archive.error());
    return result;
  }
  for (std::size_t index = 0; index < archive_entry_count(*archive); ++index) {
    auto entry = archive_entry_at(*archive, index);
    if (!entry) {
      result.error = archive_error_text(entry.error());
      return result;
    }
    if (entry_is_folder(*entry)) {
      result.folders.push_back(entry_name(*entry));
      continue;
    }
    std::vector<std::uint8_t> data;
    if (auto read = read_whole_entry(*entry, data); !read) {
      result.error = archive_error_text(read.error());
      return result;
    }
    result.files[entry_name(*entry)] = std::string(data.begin(), data.end());
  }
  return result;
}

// Every compression method, each written by a real tool, decodes to the source files.
class EveryMethod : public ::testing::TestWithParam<const char*> {};

TEST_P(EveryMethod, DecodesTheSourceFiles) {
  const ReadResult result = read_archive(fixture(GetParam()));
  ASSERT_EQ(result.error, "");
  for (const char* name : {"text.txt", "large.txt", "random.bin", "empty.txt", "folder/nested.txt"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(result.files.contains(name));
    EXPECT_TRUE(result.files.at(name) == read_file(fixture("source") / name));
  }
}

INSTANTIATE_TEST_SUITE_P(Archives, EveryMethod,
                         ::testing::Values("infozip_stored.zip", "infozip_deflate.zip", "7zip_deflate.zip",
                                           "7zip_deflate64.zip", "7zip_bzip2.zip", "7zip_lzma.zip",
                                           "python_stored.zip", "python_deflate.zip", "python_bzip2.zip",
                                           "python_lzma.zip", "python_zip64.zip", "zstd.zip", "xz.zip",
                                           "zip64.zip"),
                         [](const auto& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

// The decoders' memory is bounded whatever the data claims: the strongest standard settings still
// decode, a larger dictionary is refused before it is allocated.
TEST(Archive, DecoderMemoryIsBounded) {
  const std::string xz_over = "xz data needs more memory to decode than the limit of 257 MiB";
  const std::string lzma_over = "LZMA data needs more memory to decode than the limit of 257 MiB";
  const struct {
    const char* archive;
    std::string want_error;  // empty: text.txt decodes
  } cases[] = {
      {"xz_9e.zip", ""},                 // xz -9e: 64 MiB
      {"lzma_9e.zip", ""},               // LZMA preset 9, extreme: 64 MiB
      {"7zip_lzma_ultra.zip", ""},       // 7-Zip's ultra level: 256 MiB
      {"xz_dict_256m.zip", ""},          // the same claimed by xz data
      {"lzma_dict_4g_small.zip", ""},    // 4 GiB claimed, cut to the entry's size
      {"xz_dict_384m.zip", xz_over},
      {"xz_dict_4g.zip", xz_over},       // 64 MiB of zeros claiming 4 GiB
      {"lzma_dict_4g.zip", lzma_over},   // 300 MiB of zeros claiming 4 GiB
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive);
    const ReadResult result = read_archive(fixture(c.archive));
    EXPECT_EQ(result.error, c.want_error);
    if (c.want_error.empty()) {
      ASSERT_TRUE(result.files.contains("text.txt"));
      EXPECT_TRUE(result.files.at("text.txt") == read_file(fixture("source") / "text.txt"));
    }
  }
}

TEST(Archive, FolderEntriesAreCountedAndNamed) {
  const ReadResult result = read_archive(fixture("infozip_deflate.zip"));
  ASSERT_EQ(result.error, "");
  EXPECT_EQ(result.folders, std::vector<std::string>{"folder/"});
}

TEST(Archive, EntriesKeepTheDirectoryOrder) {
  auto archive = open_archive(*ArchiveFile::open(fixture("unsafe.zip")));
  ASSERT_TRUE(archive);
  ASSERT_EQ(archive_entry_count(*archive), 15u);
  EXPECT_EQ(entry_name(*archive_entry_at(*archive, 0)), "../evil.txt");
  EXPECT_EQ(entry_name(*archive_entry_at(*archive, 14)), "kept.txt");
}

TEST(Archive, ReadingPastTheFileIsAnIoError) {
  auto file = ArchiveFile::open(fixture("names.zip"));
  ASSERT_TRUE(file);
  std::uint8_t buffer[16];
  const auto read = file->read_at(file->size() - 4, buffer);
  ASSERT_FALSE(read);
  EXPECT_EQ(archive_error_text(read.error()), "i/o error: Unexpected end of file");
}

// Damage a good archive one byte or one cut at a time. Whatever the damage, the
// reader gives data or an error; it must not crash, hang or read outside the file (run this
// under a sanitizer to see the last).
TEST(Archive, DamagedArchivesGiveErrorsNotCrashes) {
  TempDir dir;
  const std::string good = read_file(corpus("test.zip"));
  const fs::path damaged = dir.path() / "damaged.zip";
  int errors = 0;
  for (std::size_t position = 0; position < good.size(); ++position) {
    for (const char flip : {'\x01', '\x80', '\xff'}) {
      std::string bytes = good;
      bytes[position] = static_cast<char>(bytes[position] ^ flip);
      write_file(damaged, bytes);
      errors += read_archive(damaged).error.empty() ? 0 : 1;
    }
    write_file(damaged, good.substr(0, position));
    EXPECT_NE(read_archive(damaged).error, "") << "cut at " << position;
  }
  EXPECT_GT(errors, 0);
}

}  // namespace
}  // namespace orbelune::zip
