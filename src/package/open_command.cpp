/*
 * Turns a package path into an answer for the page. It checks that the file exists, creates and
 * registers a new extraction folder, extracts into it, reads the project name, finds and patches
 * the viewer page, and builds the address from the page's path and the server port. Each failure
 * becomes a message, and extraction and folder errors get a prefix that names the step.
 * answer_open_command wraps the outcome as JSON: the result object on success, or the message as a
 * JSON string on failure.
 */
#include "package/open_command.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "package/extract_package.h"
#include "package/extraction_folder.h"
#include "package/file_text.h"
#include "package/host_style.h"
#include "package/project_name.h"
#include "base/system_temp_dir.h"
#include "base/utf8.h"
#include "package/viewer_index.h"
#include "server/server_cells.h"
#include "server/served_folders.h"

namespace orbelune {
namespace {

constexpr std::string_view kDefaultProjectName = "Visite Orbelune";
constexpr std::string_view kNoWebViewer =
    "Ce .orbelune ne contient pas de web viewer intégré. Il a été créé avec une version antérieure de "
    "Orbelune. Régénérez le fichier depuis Orbelune Mac pour l'ouvrir ici.";
constexpr std::string_view kNoTourPage = "web/{nom}/index.html introuvable dans le .orbelune";
constexpr std::string_view kNoServer = "Serveur HTTP local non démarré";

std::string path_text(const std::filesystem::path& path) { return base::lossy_utf8(path.native()); }

// Invalid bytes in a text become U+FFFD rather than failing the answer.
std::string json_text(const auto& value) {
  // An indent of -1 gives compact output, and false leaves non-ASCII characters unescaped.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string serialize_open_tour_result(OpenTourResult&& result) {
  // ordered_json keeps insertion order, which fixes the key order of the output.
  nlohmann::ordered_json object;
  object["viewer_url"] = std::move(result.viewer_url);
  object["extraction_folder"] = std::move(result.extraction_folder);
  object["project_name"] = std::move(result.project_name);
  return json_text(object);
}

std::expected<OpenTourResult, std::string> open_tour(std::string_view path, std::optional<std::uint16_t> port) {
  const std::filesystem::path package{std::string(path)};
  if (!path_exists(package)) return std::unexpected("Fichier introuvable : " + std::string(path));

  const std::filesystem::path temp_dir = base::system_temp_dir();
  const auto folder =
      create_extraction_folder(temp_dir, nanoseconds_since_epoch(std::chrono::system_clock::now()));
  if (!folder) return std::unexpected("mkdir temp: " + folder.error());
  // Registration happens before extraction, so the folder is registered even when a later step
  // fails.
  register_extraction_folder(*folder);

  if (auto extracted = extract_package(package, *folder); !extracted) {
    return std::unexpected("Extraction échouée : " + extracted.error());
  }

  // A package without a readable project name still opens, under the default name.
  std::string project_name = read_project_name(*folder).value_or(std::string(kDefaultProjectName));

  const std::filesystem::path web = *folder / "web";
  if (!path_exists(web)) return std::unexpected(std::string(kNoWebViewer));
  const auto page = find_viewer_index(web);
  if (!page) return std::unexpected(std::string(kNoTourPage));

  (void)inject_host_style(*page);  // the tour still opens, only with its own full-screen control

  // The path is made relative to the temporary folder, not the extraction folder, so it keeps the
  // folder's own name. For example, <tmp>/x/web/t/index.html gives "x/web/t/index.html", and any
  // backslashes become slashes for the URL.
  std::string relative = path_text(page->lexically_relative(temp_dir));
  std::ranges::replace(relative, '\\', '/');

  // The port is checked only after extraction and patching, so these steps have already run when
  // the server is missing.
  if (!port) return std::unexpected(std::string(kNoServer));

  return OpenTourResult{
      .viewer_url = format_viewer_url(*port, relative),
      .extraction_folder = path_text(*folder),
      .project_name = std::move(project_name),
  };
}

std::expected<OpenTourResult, std::string> open_tour(std::string_view path) { return open_tour(path, server_port()); }

OpenCommandAnswer answer_open_command(std::string_view path) {
  auto result = open_tour(path);
  // The error message becomes a lone JSON string, not an object.
  if (!result) return {.ok = false, .json = json_text(nlohmann::json(result.error()))};
  return {.ok = true, .json = serialize_open_tour_result(std::move(*result))};
}

}  // namespace orbelune
