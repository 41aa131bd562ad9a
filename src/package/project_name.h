#pragma once
// The tour's display name from project.json at the top of an extraction folder.
#include <filesystem>
#include <optional>
#include <string>

namespace orbelune {

// The string member "name" of project.json's top-level object (the last one, if there are
// several), or nothing on any failure: no file, bytes that are not UTF-8, a byte-order mark,
// anything but one JSON value followed by JSON white space, nesting deeper than 128 levels. The
// file is read as a stream of events, keeping only the name, so memory does not grow with the
// document; it grows only with its longest string or number, which the parser holds whole.
std::optional<std::string> read_project_name(const std::filesystem::path& extraction_folder);

}  // namespace orbelune
