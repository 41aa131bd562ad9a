#pragma once
// The user's temporary directory, the one place both the opener and the local server start from.
#include <filesystem>

namespace orbelune::base {

// TMPDIR, TMP, TEMP or TEMPDIR, the first that is set and not empty, else "/tmp"; made absolute.
// Never fails and does not look at the disk: a directory that is missing is created by whoever
// writes into it, and reported there when that fails.
std::filesystem::path system_temp_dir();

}  // namespace orbelune::base
