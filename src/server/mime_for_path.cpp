// The content-type table of the local server.
#include "server/mime_for_path.h"

#include <optional>

#include "base/ascii_case.h"
#include "base/utf8.h"

namespace orbelune {

namespace {

struct MimeEntry {
  std::string_view extension;
  std::string_view content_type;
};

// Extensions in lower case, as a tour export names its files.
constexpr MimeEntry mime_table[] = {
    {"html", "text/html; charset=utf-8"},
    {"htm", "text/html; charset=utf-8"},
    {"js", "application/javascript; charset=utf-8"},
    {"css", "text/css; charset=utf-8"},
    {"json", "application/json; charset=utf-8"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"webp", "image/webp"},
    {"mp4", "video/mp4"},
    {"m4a", "audio/mp4"},
    {"aac", "audio/mp4"},
    {"mp3", "audio/mpeg"},
    {"pdf", "application/pdf"},
};

constexpr std::string_view default_content_type = "application/octet-stream";

}  // namespace

// The text after the last "." of the last component; none when there is no ".", or when the only
// one starts the name (".bashrc").
static std::optional<std::string_view> file_extension(std::string_view path) {
  // The last component, read in place: this runs for every answer.
  std::string_view name = path;
  if (const auto slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  const std::string_view extension = name.substr(dot + 1);
  if (!base::is_valid_utf8(extension)) return std::nullopt;
  return extension;
}

// Folding ASCII letters is as good as full Unicode lower-casing here: of the characters outside
// ASCII, only the Kelvin sign and the dotted capital I lower-case into ASCII ("k", "i"), and no
// extension of the table holds either letter.
std::string_view mime_for_path(std::string_view path) {
  const auto extension = file_extension(path);
  if (!extension) return default_content_type;
  for (const auto& entry : mime_table) {
    if (base::equal_ignoring_ascii_case(*extension, entry.extension)) return entry.content_type;
  }
  return default_content_type;
}

}  // namespace orbelune
