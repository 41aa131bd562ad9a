// The modules: the link opener's URL scope, the file system's scope, the dialogs.
#include <gtest/gtest.h>

#include "support/stored_zip.h"
#include "host_fixture.h"
#include "webhost/path_scope.h"

namespace orbelune::webhost::testing {
namespace {

// One opener case: the URL sent to open_url and whether the backend must record it as opened.
struct UrlCase {
  const char* url;
  bool opened;
};

// Accepted: http, https, mailto and tel; refused: other schemes, the app's own origin, an
// upper-case scheme, a leading blank and the empty string.
const UrlCase url_cases[] = {
    {"https://example.com/a?b#c", true},
    {"http://example.com", true},
    {"mailto:someone@example.com", true},
    {"tel:+33123456789", true},
    {"file:///etc/passwd", false},
    {"javascript:alert(1)", false},
    {"ftp://example.com", false},
    {"orbelune://localhost/index.html", false},
    {"HTTPS://example.com", false},   // patterns are matched as written
    {" https://example.com", false},
    {"", false},
};

TEST(Opener, OpensOnlyUrlsOfItsScope) {
  for (const auto& c : url_cases) {
    SCOPED_TRACE(c.url);
    // A fresh Host per case, so opened_urls holds at most this case's URL.
    Host host;
    auto page = host.page(kStartPage);
    const auto reply = page.call("plugin:opener|open_url", {{"url", c.url}});
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->ok, c.opened);
    if (c.opened) {
      EXPECT_EQ(host.backend->opened_urls, std::vector<std::string>{c.url});
    } else {
      // A refusal answers with "Not allowed to open url " plus the URL, as a JSON string.
      EXPECT_EQ(value_text(*reply), nlohmann::json("Not allowed to open url " + std::string(c.url)).dump());
      EXPECT_TRUE(host.backend->opened_urls.empty());
    }
  }
}

TEST(Opener, RevealGoesToTheFileManager) {
  Host host;
  auto page = host.page(kStartPage);
  const auto reply = page.call("plugin:opener|reveal_item_in_dir", {{"path", "/tmp/x"}});
  ASSERT_TRUE(reply && reply->ok);
  EXPECT_EQ(host.backend->revealed_paths, std::vector<std::string>{"/tmp/x"});
}

// The default context gives the fs module no allowed paths, so every command, including relative
// and empty paths, is refused with "forbidden path: " plus the path as given.
TEST(FileSystem, EveryPathIsRefusedWithTheEmptyScope) {
  orbelune::testing::TempFolder folder;
  orbelune::testing::write_file(folder.path() / "a.txt", "secret");
  const std::string inside = (folder.path() / "a.txt").string();
  const std::string fresh = (folder.path() / "new").string();
  const std::pair<const char*, std::string> cases[] = {
      {"exists", inside},        {"read_file", inside}, {"read_text_file", inside},
      {"read_text_file_lines", inside}, {"read_dir", folder.path().string()}, {"mkdir", fresh},
      {"read_text_file", "relative.txt"}, {"read_text_file", ""},
  };
  Host host;
  auto page = host.page(kStartPage);
  for (const auto& [command, path] : cases) {
    SCOPED_TRACE(std::string(command) + " " + path);
    const auto reply = page.call(std::string("plugin:fs|") + command, {{"path", path}});
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->ok);
    EXPECT_EQ(value_text(*reply), nlohmann::json("forbidden path: " + path).dump());
  }
  // mkdir was refused before touching the disk, so the folder must not exist.
  EXPECT_FALSE(std::filesystem::exists(fresh));
  // No line reader was ever opened, since read_text_file_lines was refused, so rid 1 is unknown.
  const auto next = page.call("plugin:fs|read_text_file_lines_next", {{"rid", 1}});
  ASSERT_TRUE(next);
  EXPECT_EQ(value_text(*next), R"("unknown line reader 1")");
}

// With a scope of one folder, the module reads inside it and nowhere else.
TEST(FileSystem, ScopeAllowsItsFolderOnly) {
  orbelune::testing::TempFolder folder;
  orbelune::testing::write_file(folder.path() / "in" / "a.txt", "one\r\ntwo\n");
  orbelune::testing::write_file(folder.path() / "out.txt", "no");
  auto context = config::build_app_context(config::embedded_start_page());
  context.access_table.global_scopes["fs"].allowed = {{{"path", (folder.path() / "in").string() + "/**"}}};
  Host host(std::move(context));
  auto page = host.page(kStartPage);

  const auto read = [&](const std::string& path) { return page.call("plugin:fs|read_text_file", {{"path", path}}); };
  const auto inside = read((folder.path() / "in" / "a.txt").string());
  ASSERT_TRUE(inside);
  // read_text_file returns the bytes as written, keeping the \r\n.
  EXPECT_EQ(value_text(*inside), R"("one\r\ntwo\n")");
  // The text begins inside the allowed folder but climbs out with "..", and the read is refused.
  const auto escaped = read((folder.path() / "in" / ".." / "out.txt").string());
  ASSERT_TRUE(escaped);
  EXPECT_FALSE(escaped->ok);

  const auto rid = page.call("plugin:fs|read_text_file_lines", {{"path", (folder.path() / "in" / "a.txt").string()}});
  ASSERT_TRUE(rid && rid->ok);
  std::vector<std::string> lines;
  // Each next call yields one line without its \r\n or \n ending; the third gives null once the
  // file is exhausted.
  for (int i = 0; i < 3; ++i) lines.push_back(value_text(*page.call("plugin:fs|read_text_file_lines_next", {{"rid", rid->value}})));
  EXPECT_EQ(lines, (std::vector<std::string>{R"("one")", R"("two")", "null"}));
}

struct GlobCase {
  const char* pattern;
  const char* path;
  bool matches;
};

// "*" and "?" stop at '/', "**" crosses it but needs at least one more segment, "*" matches a
// leading dot, and a plain pattern must match the whole path.
const GlobCase glob_cases[] = {
    {"/a/*", "/a/b", true},          {"/a/*", "/a/b/c", false},      {"/a/**", "/a/b/c", true},
    {"/a/**", "/a", false},          {"/a/?.txt", "/a/b.txt", true}, {"/a/?", "/a//", false},
    {"/a/*.txt", "/a/.txt", true},   {"/a", "/a", true},             {"/a", "/ab", false},
};

TEST(PathScope, GlobMatching) {
  for (const auto& c : glob_cases) {
    SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.path);
    EXPECT_EQ(path_glob_matches(c.pattern, c.path), c.matches);
  }
}

TEST(PathScope, UnresolvedVariablesStandForNoFolder) {
  // No variables are given, so $APPDATA stays unresolved.
  auto scope = PathScope::from_entries({{{"path", "$APPDATA/**"}}}, {});
  ASSERT_TRUE(scope);
  // Neither the literal variable text nor a real data folder is allowed by the unresolved entry.
  EXPECT_FALSE(scope->allowed_form("$APPDATA/x"));
  EXPECT_FALSE(scope->allowed_form("/home/u/.local/share/x"));
}

TEST(Dialog, OpenPassesTheOptionsAndGivesThePath) {
  Host host;
  auto page = host.page(kStartPage);
  // Answers are used one per open call in order: one path, then nullopt for a cancelled dialog,
  // then two paths.
  host.backend->open_answers = {std::vector<std::string>{"/home/u/t.orbelune"}, std::nullopt,
                                std::vector<std::string>{"/a", "/b"}};
  const nlohmann::json options{{"title", "Ouvrir une visite Orbelune"},
                               {"multiple", false},
                               {"directory", false},
                               {"filters", {{{"name", "Visite Orbelune"}, {"extensions", {"orbelune"}}}}}};
  const auto chosen = page.call("plugin:dialog|open", {{"options", options}});
  const auto cancelled = page.call("plugin:dialog|open", {{"options", options}});
  const auto many = page.call("plugin:dialog|open", {{"options", {{"multiple", true}}}});
  ASSERT_TRUE(chosen && cancelled && many);
  // With multiple false the single chosen path comes back as a plain string; with multiple true
  // the paths come back as an array.
  EXPECT_EQ(value_text(*chosen), R"("/home/u/t.orbelune")");
  EXPECT_EQ(value_text(*cancelled), "null");
  EXPECT_EQ(value_text(*many), R"(["/a","/b"])");

  // Only the first request's options are checked: title, flags and the one filter pass through to
  // the backend unchanged.
  const auto& asked = host.backend->open_requests.at(0);
  EXPECT_EQ(asked.title, "Ouvrir une visite Orbelune");
  EXPECT_FALSE(asked.multiple);
  EXPECT_FALSE(asked.directory);
  ASSERT_EQ(asked.filters.size(), 1u);
  EXPECT_EQ(asked.filters[0].name, "Visite Orbelune");
  EXPECT_EQ(asked.filters[0].extensions, std::vector<std::string>{"orbelune"});
}

TEST(Dialog, MessageAndSave) {
  Host host;
  auto page = host.page(kStartPage);
  // The queued save answer becomes the save call's value.
  host.backend->save_answers = {std::string("/home/u/out.txt")};
  const auto message = page.call("plugin:dialog|message", {{"message", "Bonjour"}, {"kind", "warning"}});
  const auto saved = page.call("plugin:dialog|save", {{"options", {{"title", "Enregistrer"}}}});
  ASSERT_TRUE(message && saved);
  // message resolves with null once the backend has been asked.
  EXPECT_EQ(value_text(*message), "null");
  EXPECT_EQ(value_text(*saved), R"("/home/u/out.txt")");
  ASSERT_EQ(host.backend->message_requests.size(), 1u);
  EXPECT_EQ(host.backend->message_requests[0].message, "Bonjour");
  // The "warning" kind reaches the backend as MessageLevel::Warning.
  EXPECT_EQ(host.backend->message_requests[0].level, MessageLevel::Warning);
  EXPECT_EQ(host.backend->save_requests.at(0).title, "Enregistrer");
}

}  // namespace
}  // namespace orbelune::webhost::testing
