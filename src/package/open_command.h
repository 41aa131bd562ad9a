#pragma once
// The open command's body: from a package path to the tour's address on the local server.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "package/viewer_url.h"

namespace orbelune {

struct OpenTourResult {
  std::string viewer_url;
  std::string extraction_folder;
  std::string project_name;
};

// One compact JSON object, keys in the order viewer_url, extraction_folder, project_name.
std::string serialize_open_tour_result(OpenTourResult&& result);

// Opens the package at `path` with the given local server port (none: the server did not start).
// Gives the result, or the message that the page shows.
std::expected<OpenTourResult, std::string> open_tour(std::string_view path, std::optional<std::uint16_t> port);

// The same, with the port read from SERVER_PORT.
std::expected<OpenTourResult, std::string> open_tour(std::string_view path);

// The text that reaches the page: the result's JSON, or the message as a JSON string.
struct OpenCommandAnswer {
  bool ok;
  std::string json;
};
OpenCommandAnswer answer_open_command(std::string_view path);

}  // namespace orbelune
