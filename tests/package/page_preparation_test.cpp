/*
 * Tests how a tour package is prepared: reading the project name from project.json, the streaming
 * ProjectNameScan and PageScan, finding the viewer's index page, and putting the host style block
 * into that page. Most tests are tables of cases, each run in a fresh TempFolder. The streaming
 * scanners are fed the same input cut into slices of each size in a range and must give what the
 * whole input gives. The injection tests check the new bytes, that a second run changes nothing,
 * and that mode, modification time and folder contents are kept. They also check that a full disk
 * or a page that is not UTF-8 leaves the page as it was.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "package/host_style.h"
#include "package/page_scan.h"
#include "package/project_name.h"
#include "package/project_name_scan.h"
#include "package/viewer_index.h"
#include "support/small_tmpfs.h"
#include "support/stored_zip.h"

namespace orbelune {
namespace {

using testing::read_file;
using testing::TempFolder;
using testing::write_file;

// Wraps inner in depth brackets on each side, e.g. nested(2, "0") gives "[[0]]"; the top-level
// object adds one more level, so nested(127) makes 128 levels in all and nested(128) makes 129.
std::string nested(int depth, const std::string& inner) {
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

// 2^1024 - 2^970: the least value that a double cannot hold (it rounds to infinity).
constexpr std::string_view kOverflow =
    "1797693134862315807937289714053034150799341327100378269361737789804449682927647509466490179775872070963302864166"
    "9288791094655554785194040263065748867150582068190890200070838367627385484581771153176447573027006985557136695962"
    "2842914819860834936475292719074168444365510704342711559699508093042880177904174497792";

// The number is the value of "x" ahead of a "name" of "a", so the result is "a" exactly when the
// number is accepted, and nothing when the number makes the document fail.
std::string with_number(std::string_view number) { return R"({"x":)" + std::string(number) + R"(,"name":"a"})"; }

// A top-level object whose name is `bytes` copies of 'n', used to probe
// ProjectNameScan::kMaxNameBytes from both sides.
std::string with_name(std::size_t bytes) { return R"({"name":")" + std::string(bytes, 'n') + R"("})"; }

TEST(ReadProjectName, TakesOnlyAStringNameOfATopLevelObject) {
  struct Case {
    const char* label;
    std::optional<std::string> file;  // nothing: no project.json
    std::optional<std::string> expected;
  };
  // The cases show that the last top-level "name" counts. A later member that is not a string, or
  // a string longer than kMaxNameBytes, clears an earlier name instead of leaving it. Any error in
  // syntax, UTF-8, surrogates, nesting or number range refuses the whole file. "Just below the
  // threshold" swaps the final digit 2 for 1, which is one less than the threshold. "As a
  // fraction" shifts the same digits right by 311 places and back by e311, giving minus the
  // threshold.
  const Case cases[] = {
      {"plain", R"({"name":"Tour du lac","other":1})", "Tour du lac"},
      {"escapes resolved", R"({"name":"a\"b\\c\u00e9\n"})", "a\"b\\c\xC3\xA9\n"},
      {"empty name", R"({"name":""})", ""},
      {"JSON white space after", "{\"name\":\"x\"} \t\r\n", "x"},
      {"brackets inside strings are not nesting", R"({"name":"[[[[{{{{"})", "[[[[{{{{"},
      {"nesting of 128 levels", R"({"name":"x","deep":)" + nested(127, "0") + "}", "x"},
      {"nesting deeper than 128 levels", R"({"name":"x","deep":)" + nested(128, "0") + "}", std::nullopt},
      {"number", R"({"name":5})", std::nullopt},
      {"null", R"({"name":null})", std::nullopt},
      {"object", R"({"name":{"fr":"x"}})", std::nullopt},
      {"top-level array", R"([{"name":"x"}])", std::nullopt},
      {"no name", R"({"title":"x"})", std::nullopt},
      {"invalid JSON", R"({"name":"x",})", std::nullopt},
      {"text after the value", R"({"name":"x"} trailing)", std::nullopt},
      {"a second value after the first", R"({"name":"x"}{})", std::nullopt},
      {"form feed is no JSON white space", "{\"name\":\"x\"}\f", std::nullopt},
      {"byte-order mark", "\xEF\xBB\xBF{\"name\":\"x\"}", std::nullopt},
      {"invalid UTF-8 in the file", "{\"name\":\"x\",\"y\":\"\xFF\"}", std::nullopt},
      {"no file", std::nullopt, std::nullopt},
      {"the last of two names counts", R"({"name":"a","name":"b"})", "b"},
      {"a later name that is no string", R"({"name":"a","name":1})", std::nullopt},
      {"a later name that is an array", R"({"name":"a","name":["b"]})", std::nullopt},
      {"a string name after another one", R"({"name":1,"name":"b"})", "b"},
      {"names inside members do not count", R"({"name":"a","x":{"name":"b"},"y":["name",{"name":2}]})", "a"},
      {"only a nested name", R"({"x":{"name":"b"}})", std::nullopt},
      {"a lone surrogate escape", R"({"name":"\ud800"})", std::nullopt},
      {"a number too large for a double", R"({"x":1e400,"name":"a"})", std::nullopt},
      {"a large integer that a double holds", R"({"x":123456789012345678901234567890,"name":"a"})", "a"},
      {"invalid UTF-8 in the name", "{\"name\":\"caf\xE9\"}", std::nullopt},
      {"a NUL after the value", std::string("{\"name\":\"Visite A\"}\0 garbage ]]]", 29), std::nullopt},
      {"a NUL after white space", std::string("{\"name\":\"Visite A\"} \0", 22), std::nullopt},
      {"an escaped NUL in the name", R"({"name":"a\u0000b"})", std::string("a\0b", 3)},
      {"an escaped key", R"({"\u006eame":"x"})", "x"},
      {"a key that only starts with name", R"({"names":"x"})", std::nullopt},
      {"a surrogate pair", R"({"name":"\ud83d\ude00"})", "\xF0\x9F\x98\x80"},
      {"a high surrogate before another escape", R"({"name":"\ud800\n"})", std::nullopt},
      {"a lone low surrogate", R"({"name":"\udc00"})", std::nullopt},
      {"a control character in a string", "{\"name\":\"a\tb\"}", std::nullopt},
      {"a leading zero", R"({"x":01,"name":"a"})", std::nullopt},
      {"a point with no digit after it", R"({"x":1.,"name":"a"})", std::nullopt},
      {"a bad literal", R"({"x":nul,"name":"a"})", std::nullopt},
      {"the largest double", with_number("1.7976931348623157e308"), "a"},
      {"rounds down to the largest double", with_number("1.7976931348623158e308"), "a"},
      {"rounds up to infinity", with_number("1.7976931348623159e308"), std::nullopt},
      {"the overflow threshold", with_number(kOverflow), std::nullopt},
      {"just below the threshold", with_number(std::string(kOverflow.substr(0, 308)) + "1"), "a"},
      {"the threshold as a fraction", with_number("-0.00" + std::string(kOverflow) + "e311"), std::nullopt},
      {"the threshold's digits, one place lower", with_number("0." + std::string(kOverflow) + "0e308"), "a"},
      {"an underflow is zero", with_number("1e-400"), "a"},
      {"zero with a huge exponent", with_number("0.0e99999999999999999999999"), "a"},
      {"a huge exponent", with_number("1e99999999999999999999999"), std::nullopt},
      {"a name of the longest length", with_name(ProjectNameScan::kMaxNameBytes),
       std::string(ProjectNameScan::kMaxNameBytes, 'n')},
      {"a name one byte longer", with_name(ProjectNameScan::kMaxNameBytes + 1), std::nullopt},
      {"a name too long after a short one", with_name(ProjectNameScan::kMaxNameBytes + 1).insert(1, R"("name":"b",)"),
       std::nullopt},
      {"a name too long, then a later one", R"({"name":")" + std::string(ProjectNameScan::kMaxNameBytes + 1, 'n') +
                                                R"(","name":"b"})", "b"},
  };
  // A fresh folder per case means the "no file" case is just a folder with no project.json written
  // into it.
  for (const auto& c : cases) {
    TempFolder folder;
    if (c.file) write_file(folder.path() / "project.json", *c.file);
    EXPECT_EQ(read_project_name(folder.path()), c.expected) << c.label;
  }
}

// A tour of 80,000 scenes with hotspots and French text, over 20 MB.
std::string large_project(const std::string& name_member, bool name_first) {
  // Every scene but the first is preceded by a comma, so the array stays valid JSON.
  std::string scenes;
  for (int i = 0; i < 80000; ++i) {
    const std::string id = std::to_string(i);
    scenes += (i ? "," : "") + std::string(R"({"id":"s)") + id + R"(","titre":"Salle n\u00b0)" + id +
              R"(","description":"Vue de l’entrée, côté jardin — été","yaw":-12.5,"pitch":3.25,"hotspots":[)" +
              R"({"type":"lien","cible":"s)" + std::to_string(i + 1) + R"(","yaw":45.0,"texte":"Aller à la cuisine"},)" +
              R"({"type":"info","pitch":1e1,"texte":"Chemin\u00e9e « pierre de taille »"}]})";
  }
  const std::string members = R"("version":3,"scenes":[)" + scenes + "]";
  // name_first puts the name member before or after the scene array, so the reader must find it at
  // either end of a 20 MB document.
  return name_first ? "{" + name_member + "," + members + "}" : "{" + members + "," + name_member + "}";
}

TEST(ReadProjectName, ReadsALargeRealProject) {
  for (const bool name_first : {true, false}) {
    TempFolder folder;
    const std::string project = large_project(R"("name":"Ch\u00e2teau de Chambord")", name_first);
    // Guards the size the test relies on, so a change to large_project cannot quietly shrink the
    // input.
    ASSERT_GT(project.size(), 20'000'000u);
    write_file(folder.path() / "project.json", project);
    EXPECT_EQ(read_project_name(folder.path()), "Ch\xC3\xA2teau de Chambord") << (name_first ? "first" : "last");
  }
}

// Every way of cutting a document into small pieces gives what the whole document gives.
TEST(ProjectNameScan, TokensMayRunAcrossPieces) {
  // "0." followed by the threshold's 309 digits and e308 is one tenth of the threshold and is
  // accepted; with e309 it is the threshold itself and is refused.
  const struct {
    std::string document;
    std::optional<std::string> expected;
  } cases[] = {
      {R"({"x" : [true, false, null, -0.5e-3, 0, 1E+2, {}], "\u006eame":"caf\u00e9 \ud83d\ude00\"\\", "y":{"name":1}})",
       "caf\xC3\xA9 \xF0\x9F\x98\x80\"\\"},
      {R"({"name":"Ch\u00e2teau","name":5})", std::nullopt},
      {with_number("0." + std::string(kOverflow) + "e308"), "a"},
      {with_number("0." + std::string(kOverflow) + "e309"), std::nullopt},
      {"{\"name\":\"\xC3\xA9t\xC3\xA9\"} \r\n", "\xC3\xA9t\xC3\xA9"},
      {"{\"name\":\"\xC3\xA9t\xC3\"}", std::nullopt},
      {R"({"name":"x"} 1)", std::nullopt},
  };
  for (const auto& c : cases) {
    for (std::size_t size = 1; size <= 8; ++size) {
      SCOPED_TRACE(c.document + ", pieces of " + std::to_string(size));
      ProjectNameScan scan;
      // Consecutive slices of `size` bytes; substr clips the last one, so it may be shorter.
      for (std::size_t at = 0; at < c.document.size(); at += size) scan.feed(std::string_view(c.document).substr(at, size));
      // finish is called on an rvalue, so each scan is consumed after a single result.
      EXPECT_EQ(std::move(scan).finish(), c.expected);
    }
  }
}

TEST(FindViewerIndex, PrefersATourFolderThenFallsBackToWebIndex) {
  struct Case {
    const char* label;
    std::vector<std::string> files;    // relative to web/
    std::vector<std::string> folders;  // relative to web/
    std::optional<std::string> expected;
  };
  // A subfolder of web holding index.html wins over web/index.html, even when that index.html is
  // itself a folder. A subfolder without one is passed over. With no such subfolder,
  // web/index.html is used.
  const Case cases[] = {
      {"tour folder", {"tour/index.html", "index.html"}, {}, "tour/index.html"},
      {"folder without index passed over", {"empty/readme.txt", "tour/index.html"}, {}, "tour/index.html"},
      {"index.html that is a folder is taken", {}, {"tour/index.html"}, "tour/index.html"},
      {"only web/index.html", {"index.html", "app.js"}, {}, "index.html"},
      {"neither", {"app.js", "assets/logo.png"}, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    const auto web = folder.path() / "web";
    std::filesystem::create_directories(web);
    for (const auto& f : c.files) write_file(web / f, "x");
    for (const auto& d : c.folders) std::filesystem::create_directories(web / d);
    const auto found = find_viewer_index(web);
    if (c.expected) {
      // The found path is a full path under web, not one relative to it.
      EXPECT_EQ(found, web / *c.expected) << c.label;
    } else {
      EXPECT_EQ(found, std::nullopt) << c.label;
    }
  }
}

// When web is a regular file rather than a folder, no index is found.
TEST(FindViewerIndex, GivesNothingWhenWebIsAFile) {
  TempFolder folder;
  write_file(folder.path() / "web", "not a folder");
  EXPECT_EQ(find_viewer_index(folder.path() / "web"), std::nullopt);
}

TEST(FindViewerIndex, TwoTourFoldersGiveTheOneListedFirst) {
  TempFolder folder;
  const auto web = folder.path() / "web";
  write_file(web / "a/index.html", "a");
  write_file(web / "b/index.html", "b");
  // Which entry comes first depends on the filesystem, so the expectation takes the first entry
  // from directory_iterator instead of assuming "a".
  const auto first = std::filesystem::directory_iterator(web)->path();
  EXPECT_EQ(find_viewer_index(web), first / "index.html");
}

constexpr std::string_view kBlock =
    "<style>/* orbelune-shell-hides */\n  [data-action=\"fullscreen\"] { display: none !important; }\n</style>";

TEST(HostStyle, BlockIsTheFixedText) {
  EXPECT_EQ(kHostStyleBlock, kBlock);
  EXPECT_EQ(kHostStyleBlock.size(), 101u);
  EXPECT_EQ(kHostStyleMarker.size(), 26u);
}

// Every way of cutting a page into pieces gives what the page gives whole: what is looked for may
// run across any number of pieces.
TEST(PageScan, FindsWhatRunsAcrossPieces) {
  // head_end is the byte offset of the first lower-case "</head>". For example, "<html><head>" is
  // 12 bytes, so the first case gives 12. In the multibyte case, 3 + 2 + 1 + 3 + 1 + 4 bytes come
  // before it, giving 14. A head end is reported even when the page is not valid UTF-8, as the
  // Latin-1 case shows.
  const struct {
    const char* label;
    std::string page;
    bool utf8;
    bool marker;
    std::optional<std::uint64_t> head_end;
  } cases[] = {
      {"head end", "<html><head></head>", true, false, 12},
      {"first of two", "<head></head></head>", true, false, 6},
      {"capitals only", "<HEAD></HEAD>", true, false, std::nullopt},
      {"near miss before the match", "</hea</head>", true, false, 5},
      {"marker", "<body>/* orbelune-shell-hides */</body>", true, true, std::nullopt},
      {"marker cut short", "/* orbelune-shell-hides *", true, false, std::nullopt},
      {"marker after a near miss", "/* orbelune-/* orbelune-shell-hides */", true, true, std::nullopt},
      {"two-, three- and four-byte characters", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80</head>", true, false, 14},
      {"byte-order mark", "\xEF\xBB\xBFhello", true, false, std::nullopt},
      {"empty", "", true, false, std::nullopt},
      {"Latin-1", "Caf\xE9</head>", false, false, 4},
      {"sequence cut off at the end", "ab\xC3", false, false, std::nullopt},
      {"stray continuation byte", "a\x80" "b", false, false, std::nullopt},
      {"overlong form", "\xC0\xAF", false, false, std::nullopt},
      {"surrogate", "\xED\xA0\x80", false, false, std::nullopt},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false, false, std::nullopt},
      {"sequence broken by ASCII", "\xE2\x82" "abcdefghij", false, false, std::nullopt},
  };
  for (const auto& c : cases) {
    // Sizes run up to one past the page length, so the page is also fed whole in one slice; for
    // the empty page nothing is ever fed.
    for (std::size_t size = 1; size <= c.page.size() + 1; ++size) {
      SCOPED_TRACE(std::string(c.label) + ", pieces of " + std::to_string(size));
      PageScan scan;
      for (std::size_t at = 0; at < c.page.size(); at += size) scan.feed(std::string_view(c.page).substr(at, size));
      EXPECT_EQ(scan.valid_utf8(), c.utf8);
      EXPECT_EQ(scan.has_marker(), c.marker);
      EXPECT_EQ(scan.head_end(), c.head_end);
    }
  }
}

TEST(HostStyle, InsertsOnceBeforeTheFirstLowerCaseHeadEnd) {
  const std::string block(kBlock);
  struct Case {
    const char* label;
    std::string page;
    std::string expected;
  };
  // The block goes right before the first lower-case "</head>", with two spaces before it and a
  // newline after. With no such tag, block and newline go at the very start, even ahead of a
  // byte-order mark. A page that already holds the marker anywhere is left unchanged.
  const Case cases[] = {
      {"before </head>", "<html><head><title>t</title></head><body></body></html>",
       "<html><head><title>t</title>  " + block + "\n</head><body></body></html>"},
      {"first of two", "<head></head><!-- </head> -->", "<head>  " + block + "\n</head><!-- </head> -->"},
      {"head end alone", "</head>", "  " + block + "\n</head>"},
      {"capitals only: ahead of the page", "<HEAD></HEAD>x", block + "\n<HEAD></HEAD>x"},
      {"byte-order mark and no head", "\xEF\xBB\xBFhello", block + "\n\xEF\xBB\xBFhello"},
      {"one byte", "x", block + "\nx"},
      {"empty page", "", block + "\n"},
      {"marker anywhere: unchanged", "<body>/* orbelune-shell-hides */</body></head>",
       "<body>/* orbelune-shell-hides */</body></head>"},
      {"characters on both sides", "<head>\xC3\xA9</head>\xF0\x9F\x98\x80",
       "<head>\xC3\xA9  " + block + "\n</head>\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    // Small buffers make "</head>" and the marker fall across buffer edges.
    for (const std::size_t buffer : {1, 3, 7, 64 * 1024}) {
      SCOPED_TRACE(std::string(c.label) + ", buffer of " + std::to_string(buffer));
      TempFolder folder;
      const auto page = folder.path() / "index.html";
      write_file(page, c.page);
      ASSERT_TRUE(inject_host_style(page, buffer));
      EXPECT_EQ(read_file(page), c.expected);
      // The second run finds the marker that the first run wrote and must leave the page
      // unchanged.
      ASSERT_TRUE(inject_host_style(page, buffer));
      EXPECT_EQ(read_file(page), c.expected) << "twice";
    }
  }
  // "</head>" is 7 bytes, and two spaces, the 101-byte block and a newline add 104. The one-byte
  // page gets the block and newline, 102 bytes.
  EXPECT_EQ(cases[2].expected.size(), 7u + 104u);
  EXPECT_EQ(cases[5].expected.size(), 1u + 102u);
}

// Entry names directly inside folder, in directory order; used to check that no temporary file is
// left beside the page.
std::vector<std::string> files_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

// Old modification time on the page: any write would move it.
void age(const std::filesystem::path& page) {
  std::filesystem::last_write_time(page, std::filesystem::file_time_type::clock::now() - std::chrono::hours(48));
}

TEST(HostStyle, RewritesThePageFileOnce) {
  TempFolder folder;
  const auto page = folder.path() / "index.html";
  write_file(page, "<head></head>");
  // An unusual mode lets the test see that the rewrite keeps the page's permissions.
  std::filesystem::permissions(page, std::filesystem::perms(0640));
  ASSERT_TRUE(inject_host_style(page));
  const std::string once = read_file(page);
  EXPECT_EQ(once, "<head>  " + std::string(kBlock) + "\n</head>");
  EXPECT_EQ(std::filesystem::status(page).permissions(), std::filesystem::perms(0640));
  EXPECT_EQ(files_in(folder.path()), std::vector<std::string>{"index.html"}) << "no file besides the page";
  age(page);
  // Compared after the second run to show that the page was not written again.
  const auto before = std::filesystem::last_write_time(page);
  ASSERT_TRUE(inject_host_style(page));
  EXPECT_EQ(read_file(page), once);
  EXPECT_EQ(std::filesystem::last_write_time(page), before) << "a patched page is not written again";
}

TEST(HostStyle, LeavesAPageThatIsNotUtf8Untouched) {
  TempFolder folder;
  const auto page = folder.path() / "index.html";
  // The byte \xE9 alone is not UTF-8, so injection must fail and touch neither the content nor the
  // modification time.
  const std::string latin1 = "<head><title>Caf\xE9</title></head>";
  write_file(page, latin1);
  age(page);
  const auto before = std::filesystem::last_write_time(page);
  EXPECT_FALSE(inject_host_style(page));
  EXPECT_EQ(read_file(page), latin1);
  EXPECT_EQ(std::filesystem::last_write_time(page), before);
}

// A page that grows past the one block left on a full disk: the patch fails as a whole, and the
// page stays as it was, with no new file beside it.
TEST(HostStyle, FullDiskLeavesThePageWhole) {
  const testing::SmallTmpfs disk(4096);
  if (!disk.mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here";
  const auto page = disk.path() / "index.html";
  // 25 bytes of opening tags, 3999 'x' and 14 bytes of closing tags make 4038 bytes. Patching
  // would add 104 more.
  const std::string original = "<html><head></head><body>" + std::string(3999, 'x') + "</body></html>";
  ASSERT_EQ(original.size(), 4038u);
  write_file(page, original);
  const auto patched = inject_host_style(page);
  ASSERT_FALSE(patched);
  EXPECT_EQ(patched.error(), "No space left on device (os error 28)");
  const std::string after = read_file(page);
  EXPECT_EQ(after.size(), original.size());
  EXPECT_TRUE(after == original) << "the page is not the one it was";
  // Only the page is left, with no partly written copy beside it.
  EXPECT_EQ(files_in(disk.path()), std::vector<std::string>{"index.html"});
}

// A page that does not exist gives an error.
TEST(HostStyle, MissingPageIsAnError) {
  TempFolder folder;
  EXPECT_FALSE(inject_host_style(folder.path() / "missing.html"));
}

}  // namespace
}  // namespace orbelune
