// The application context as a whole: settings, product information, embedded files, icon and
// scripts.
#include "config/app_context.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "built_context.h"
#include "config/permission_catalogue.h"

namespace orbelune::config {
namespace {

using namespace webhost;

// Reads a source-tree file in binary so the bytes compare exactly. It gives nullopt when the file
// cannot be opened; the bridge-script test then falls back to the placeholder.
std::optional<std::string> read_source(std::string_view relative) {
  std::ifstream stream(std::filesystem::path(ORBELUNE_SOURCE_DIR) / relative, std::ios::binary);
  if (!stream) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(stream), {});
}

// The product name is stored in both the settings and the product info, and the two are pinned
// separately.
TEST(AppContext, Identity) {
  const AppSettings& settings = built_context().settings;
  EXPECT_EQ(settings.product_name, "Orbelune Viewer");
  EXPECT_EQ(settings.version_text, "1.1.0");
  EXPECT_TRUE(settings.global_script_interface);
  EXPECT_EQ(settings.front_end_folder, "../src");
  EXPECT_TRUE(settings.module_settings.empty());
  const ProductInfo& info = built_context().product_info;
  EXPECT_EQ(info.product_name, "Orbelune Viewer");
  EXPECT_EQ(info.product_version, (SemanticVersion{1, 1, 0, {}, {}}));
  EXPECT_EQ(info.description, "Orbelune Viewer \xE2\x80\x94 ouvrez vos visites virtuelles .orbelune");
  // size() counts bytes, and each \x escape is one byte, so 59 is the UTF-8 byte length, not the
  // number of characters.
  EXPECT_EQ(info.description.size(), 59u);
  EXPECT_EQ(built_context().app_origin.scheme, "orbelune");
  EXPECT_EQ(built_context().app_origin.host, "localhost");
}

TEST(AppContext, MainWindow) {
  ASSERT_EQ(built_context().settings.windows.size(), 1u);
  const WindowSettings& window = built_context().settings.windows[0];
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.url, "index.html");
  EXPECT_EQ(window.title, "Orbelune Viewer");
  EXPECT_EQ(window.width, 1100);
  EXPECT_EQ(window.height, 720);
  EXPECT_EQ(window.minWidth, 900);
  EXPECT_EQ(window.minHeight, 600);
  EXPECT_FALSE(window.maxWidth || window.maxHeight || window.x || window.y);
  EXPECT_TRUE(window.center && window.resizable && window.maximizable && window.decorations);
  EXPECT_TRUE(window.visible && window.focus && window.dragDropEnabled);
  EXPECT_FALSE(window.fullscreen || window.maximized || window.useHttpsScheme);
  EXPECT_FALSE(window.theme.has_value());
}

TEST(AppContext, SecurityAndBundle) {
  const SecuritySettings& security = built_context().settings.security;
  EXPECT_FALSE(security.content_security_policy.has_value());
  EXPECT_FALSE(security.freeze_prototype);
  EXPECT_FALSE(security.local_file_scheme);  // no page reads local files, whatever the scope says
  EXPECT_EQ(security.local_file_scope.allowed_paths, (std::vector<std::string>{"**/*"}));
  EXPECT_TRUE(security.local_file_scope.denied_paths.empty());
  EXPECT_FALSE(security.isolation.has_value());
  // Each listed icon must also exist under the source tree, so renaming an icon file without
  // updating the list fails here.
  const std::vector<std::string> icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                          "icons/icon.icns", "icons/icon.ico"};
  EXPECT_EQ(built_context().settings.bundle.icon, icons);
  for (const std::string& icon : icons) EXPECT_TRUE(read_source(icon).has_value()) << icon;
}

TEST(EmbeddedFileTable, GetFile) {
  const EmbeddedFileTable& table = built_context().file_table;
  struct Case {
    std::string_view key;
    std::optional<std::string_view> source;  // the file it must decode to; none: no file
  };
  // Lookup is exact. A leading slash is required, case matters, and a trailing space or a shorter
  // prefix finds nothing. "/" and the empty key give no file.
  constexpr Case cases[] = {
      {"/index.html", "frontend/index.html"},
      {"/main.js", "frontend/main.js"},
      {"index.html", std::nullopt},
      {"/Index.html", std::nullopt},
      {"/MAIN.JS", std::nullopt},
      {"/index.html ", std::nullopt},
      {"/index.htm", std::nullopt},
      {"/", std::nullopt},
      {"", std::nullopt},
      {"/favicon.ico", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const auto bytes = table.get_file(c.key);
    ASSERT_EQ(bytes.has_value(), c.source.has_value());
    if (!c.source) continue;
    const auto want = read_source(*c.source);
    ASSERT_TRUE(want.has_value());
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), *want);
  }
  // Iteration yields exactly the two embedded files, in this order; begin() is relied on below to
  // be "/index.html".
  std::vector<std::string_view> keys;
  for (const EmbeddedFile& file : table) keys.push_back(file.key);
  EXPECT_EQ(keys, (std::vector<std::string_view>{"/index.html", "/main.js"}));
}

// A stream that does not decode, or decodes to another size than recorded, gives nothing.
TEST(EmbeddedFileTable, BrokenStreams) {
  // Broken entries reuse the first real file, so their compressed bytes are genuine apart from the
  // one defect each carries.
  const EmbeddedFileTable& good = built_context().file_table;
  const EmbeddedFile& index = *good.begin();
  static constexpr std::array<std::uint8_t, 4> garbage = {0xFF, 0xFF, 0xFF, 0xFF};
  // Each entry breaks one thing: bytes that are not a stream, half of a real stream, and a real
  // stream whose recorded size is one byte larger or one byte smaller than what it decodes to.
  const EmbeddedFile files[] = {
      {"/garbage", garbage, 10},
      {"/truncated", index.compressed.first(index.compressed.size() / 2), index.size},
      {"/shorter", index.compressed, index.size + 1},
      {"/longer", index.compressed, index.size - 1},
  };
  // The table is built over the local array, which outlives it within this test.
  const EmbeddedFileTable table(files);
  for (const EmbeddedFile& file : files) EXPECT_FALSE(table.get_file(file.key).has_value()) << file.key;
}

TEST(AppContext, WindowIcon) {
  const WindowIcon& icon = built_context().window_icon;
  EXPECT_EQ(icon.width, 16u);
  EXPECT_EQ(icon.height, 16u);
  // 16 × 16 pixels × 4 bytes of RGBA gives 1024.
  ASSERT_EQ(icon.rgba.size(), 1024u);
  EXPECT_EQ(std::string(icon.rgba.begin(), icon.rgba.end()), *read_source("icons/16x16.rgba"));
  // Byte 3 is the alpha of the top-left pixel. (8 × 16 + 8) × 4 + 3 = 543 is the alpha of the
  // pixel at row 8, column 8.
  EXPECT_EQ(icon.rgba[3], 0);                 // the round icon's corners are transparent
  EXPECT_EQ(icon.rgba[(8 * 16 + 8) * 4 + 3], 255);  // and its middle opaque
}

// Script i must equal the file named parts[i], or the placeholder when that file is absent, so the
// order of in_order() must follow core, dialog, fs, opener.
TEST(AppContext, BridgeScriptsInOrder) {
  const std::string placeholder = *read_source("src/config/bridge_placeholder.js");
  constexpr std::string_view parts[] = {"core", "dialog", "fs", "opener"};
  const auto scripts = built_context().bridge_scripts.in_order();
  for (std::size_t index = 0; index < scripts.size(); ++index) {
    SCOPED_TRACE(parts[index]);
    const auto source = read_source("platform/webhost/scripts/" + std::string(parts[index]) + ".js");
    EXPECT_EQ(scripts[index], source.value_or(placeholder));
  }
}

// Pins the built table's shape: 107 allowed keys, nothing denied, two global scopes and no
// manifest. Without a manifest, open_orbelune is allowed in the built-in access tests.
TEST(AppContext, AccessTableCarriesCatalogueAndGrants) {
  const AccessTable& table = built_context().access_table;
  EXPECT_EQ(table.catalogue, build_permission_catalogue());
  EXPECT_EQ(table.allowed.size(), 107u);
  EXPECT_TRUE(table.denied.empty());
  EXPECT_EQ(table.global_scopes.size(), 2u);
  EXPECT_FALSE(table.app_has_manifest);
}

}  // namespace
}  // namespace orbelune::config
