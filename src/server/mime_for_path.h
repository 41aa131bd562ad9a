#pragma once
// The "Content-Type" of a served file, chosen by its extension.
#include <string_view>

namespace orbelune {

// Never fails: an unknown extension, a name without one, or one that is not UTF-8 gives
// "application/octet-stream". The comparison ignores case.
std::string_view mime_for_path(std::string_view path);

}  // namespace orbelune
