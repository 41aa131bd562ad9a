#pragma once
// Opening a served file: it is asked what it is and how large, and sent from the open file later,
// so an answer holds no copy of the file in memory.
#include <cstdint>
#include <expected>
#include <string>

#include "base/unique_fd.h"

namespace orbelune {

enum class FileProblem {
  NotRegularFile,  // missing, a folder, anything but a regular file, or a path that cannot be queried
  ReadFailed,  // a regular file that could not be opened for reading
};

struct ServedFile {
  base::UniqueFd file;
  std::uint64_t size = 0;
};

// A regular file, links followed, open for reading, with its size at the moment it was opened.
// The path is native text: answering a request builds no std::filesystem::path.
std::expected<ServedFile, FileProblem> open_served_file(const std::string& path);

}  // namespace orbelune
