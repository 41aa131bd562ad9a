// Real-world archives of a public ZIP test corpus: what each leaves in the extraction folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "package/extract_package.h"
#include "zip_test_support.h"

namespace orbelune {
namespace {

using namespace zip::testing;
using Tree = std::vector<std::string>;

const std::string txt = "This is a test text file.\n";
const std::string png = "785 bytes, crc 54d531fe";
const Tree test_tree{"gophercolor16x16.png: " + png, "test.txt: " + txt};
const Tree windows_tree{"dir/", "dir/bar: foo \r\n", "dir/empty/", "hello: world \r\n", "readonly: important \r\n"};
const Tree zip64_tree{"README: This small file is in ZIP64 format.\n"};
const Tree foo_bar{"bar.txt: bar\n", "foo.txt: foo\n"};

struct CorpusCase {
  const char* file;
  std::string want_error;  // empty: success
  Tree want_tree;
};

const CorpusCase corpus_cases[] = {
    {"test.zip", "", test_tree},
    {"zip64.zip", "", zip64_tree},
    {"zip64-2.zip", "", zip64_tree},
    {"dd.zip", "", {"filename: This is a test textfile.\n"}},
    {"datadesc-sig.zip", "", foo_bar},
    {"datadesc-no-sig.zip", "", foo_bar},
    {"crc32-not-streamed.zip", "", foo_bar},
    {"winxp.zip", "", windows_tree},
    {"unix.zip", "", windows_tree},
    {"subdir.zip", "", {"a/", "a/b/", "a/b/c: "}},
    {"readme.zip", "", {"README: 1096 bytes, crc 82080ae0"}},
    {"r.zip", "", {"r/", "r/r.zip: 440 bytes, crc 6489f4f9"}},
    {"biggest.zip", "", {"bigger.zip: 18404 bytes, crc 91b118a6"}},
    {"time-7zip.zip", "", {"test.txt: "}},
    {"time-infozip.zip", "", {"test.txt: "}},
    {"time-osx.zip", "", {"test.txt: "}},
    {"time-win7.zip", "", {"test.txt: "}},
    {"time-winrar.zip", "", {"test.txt: "}},
    {"time-winzip.zip", "", {"test.txt: "}},
    {"time-other.zip", "", {"test.txt: "}},
    {"time-22738.zip", "", {"file: "}},
    {"utf8-7zip.zip", "", {"\xe4\xb8\x96\xe7\x95\x8c: "}},
    {"utf8-winrar.zip", "", {"\xe4\xb8\x96\xe7\x95\x8c: "}},
    {"utf8-winzip.zip", "", {"\xe4\xb8\x96\xe7\x95\x8c: "}},
    {"utf8-infozip.zip", "", {"\xe4\xb8\x96\xe7\x95\x8c: "}},
    // No UTF-8 flag and no Unicode Path field: the same bytes read as code page 437.
    {"utf8-osx.zip", "", {"\xce\xa3\xe2\x95\x95\xc3\xbb\xcf\x84\xc3\xb2\xc3\xae: "}},
    // The end record's signature is spoiled; local headers are not scanned for instead.
    {"readme.notzip", "invalid Zip archive: Could not find EOCD", {}},
    {"crc32-not-streamed-corrupt.zip", "Invalid checksum", {"foo.txt: "}},
    // Only the data descriptor's copy of the CRC-32 is wrong; the directory's copy is the one used.
    {"datadesc-sig-badcrc.zip", "", foo_bar},
    {"test-trailing-junk.zip", "", test_tree},
    {"test-prefix.zip", "", test_tree},
    {"test-baddirsz.zip", "", test_tree},
    {"test-badbase.zip", "", test_tree},
    // The last end record announces a comment the file does not hold: a truncated archive.
    {"comment-truncated.zip", "invalid Zip archive: Could not find EOCD", {}},
    {"symlink.zip", "", {"symlink: ../target"}},
    // "a/b" is written as a file, then the folder "a/b/" cannot be made over it.
    {"dupdir.zip", std::strerror(ENOTDIR) + std::string(" (os error 20)"), {"a/", "a/b: "}},
};

void PrintTo(const CorpusCase& c, std::ostream* out) { *out << c.file; }

class Corpus : public ::testing::TestWithParam<CorpusCase> {};

TEST_P(Corpus, ExtractsAsExpected) {
  TempDir folder;
  const auto extracted = extract_package(corpus(GetParam().file), folder.path());
  EXPECT_EQ(extracted ? std::string() : extracted.error(), GetParam().want_error);
  EXPECT_EQ(describe_tree(folder.path()), GetParam().want_tree);
}

INSTANTIATE_TEST_SUITE_P(Archives, Corpus, ::testing::ValuesIn(corpus_cases), [](const auto& info) {
  std::string name = info.param.file;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
});

TEST(Corpus, EveryArchiveHasARow) {
  for (const auto& item : fs::directory_iterator(corpus("."))) {
    const std::string name = item.path().filename().string();
    if (name == "README.md" || name == "LICENSE") continue;
    const bool listed = std::any_of(std::begin(corpus_cases), std::end(corpus_cases),
                                    [&](const CorpusCase& c) { return name == c.file; });
    EXPECT_TRUE(listed) << name;
  }
}

}  // namespace
}  // namespace orbelune
