#pragma once
// The tour's display name from project.json at the top of an extraction folder.
#include <filesystem>
#include <optional>
#include <string>

namespace orbelune {

// The string member "name" of project.json's top-level object (the last one, if there are
// several), or nothing on any failure: no file, bytes that are not UTF-8, a byte-order mark,
// anything but one JSON value followed by JSON white space, nesting deeper than 128 levels, a
// name longer than 64 KiB. The file is read a buffer at a time and only the name is kept, so
// memory is the same whatever the document holds.
std::optional<std::string> read_project_name(const std::filesystem::path& extraction_folder);

}  // namespace orbelune
