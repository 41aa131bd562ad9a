// From a request target to a file of an extraction folder, and the answer that carries it.
#include "server/handle_request.h"

#include <string_view>
#include <vector>

#include "http/server.h"
#include "server/mime_for_path.h"
#include "base/ascii_case.h"
#include "base/relative_path.h"
#include "server/request_path.h"
#include "server/served_folders.h"
#include "server/server_cells.h"

namespace orbelune {

static http::Response not_found(const std::string& request_path) {
  http::Response response = http::text_response("Not found: " + request_path);
  response.status = 404;
  return response;
}

static http::Response read_error() {
  http::Response response = http::text_response("read error");
  response.status = 500;
  return response;
}

// Only the server itself may be named: a page whose own name was re-pointed at 127.0.0.1 (DNS
// rebinding) sends its own name here and gets nothing.
static bool names_this_server(const http::Request& request, std::uint16_t port) {
  const auto host = http::find_header(request, "Host");
  if (!host) return false;
  const auto colon = host->rfind(':');
  if (colon == std::string_view::npos || host->substr(colon + 1) != std::to_string(port)) return false;
  const std::string_view name = host->substr(0, colon);
  return name == "127.0.0.1" || base::equal_ignoring_ascii_case(name, "localhost");
}

// The file's path below the root, joined as text: path's own operator/ splits and rebuilds the
// whole path at every step. `top_folder` is its part up to the first component.
struct JoinedPath {
  std::string path;
  std::size_t top_folder_length = 0;
  std::string_view top_folder() const { return std::string_view(path).substr(0, top_folder_length); }
};

static JoinedPath join_native(const std::filesystem::path& root, const std::vector<std::string>& components) {
  JoinedPath joined{root.native()};
  for (const auto& component : components) {
    if (!joined.path.ends_with('/')) joined.path.push_back('/');
    joined.path.append(component);
    if (joined.top_folder_length == 0) joined.top_folder_length = joined.path.size();
  }
  return joined;
}

// The components drop a trailing separator, but the system does not: "index.html/" names no file.
static bool ends_in_separator(std::string_view request_path) {
  return request_path.ends_with('/') || request_path.ends_with('\\');
}

http::Response answer_request(const http::Request& request, const ServeSettings& settings) {
  const std::string request_path = request_path_from_target(request.target);
  if (!names_this_server(request, settings.port)) return not_found(request_path);
  const auto components = base::components_inside_top(request_path);
  if (!components || components->empty()) return not_found(request_path);
  // Of the temporary directory, only the folders this process extracted into are served.
  const JoinedPath joined = join_native(settings.root, *components);
  if (!is_registered_extraction_folder(joined.top_folder())) return not_found(request_path);
  if (ends_in_separator(request_path)) return not_found(request_path);

  const FileOpener open_file = settings.open_file ? settings.open_file : open_served_file;
  auto opened = open_file(joined.path);
  if (!opened) return opened.error() == FileProblem::ReadFailed ? read_error() : not_found(request_path);
  http::Response response = http::file_response(std::move(opened->file), opened->size);
  http::add_header(response, http::make_header("Content-Type", std::string(mime_for_path(joined.path))));
  http::add_header(response,
                   http::make_header("Access-Control-Allow-Origin", "http://127.0.0.1:" + std::to_string(settings.port)));
  return response;
}

void handle_request(http::Request&& request, std::uint16_t port) {
  ServeSettings settings;
  settings.root = server_root().value_or(std::filesystem::path());
  settings.port = port;
  http::Response response = answer_request(request, settings);
  // A client that went away is no concern of the next one.
  (void)http::send_response(std::move(request), std::move(response));
}

}  // namespace orbelune
