#pragma once
// The extraction folders this process created: the only folders the local server serves from.
#include <filesystem>
#include <string_view>

namespace orbelune {

// Called by the open command right after it has created a folder.
void register_extraction_folder(const std::filesystem::path& folder);

// True when `folder` (an absolute path, compared as given) was registered. Taken as native text,
// which saves building a path for every request.
bool is_registered_extraction_folder(std::string_view folder);

}  // namespace orbelune
