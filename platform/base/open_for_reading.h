#pragma once
// Opening a file named from outside for reading, without waiting on what it turns out to be.
#include "base/unique_fd.h"

namespace orbelune::base {

// Opens `path` read-only and close-on-exec. A named pipe without a writer would otherwise hold
// the caller for good, so the open does not block; a regular file ignores that. A terminal does
// not become the process's controlling terminal. Callers ask the open file what it is and refuse
// anything but a regular file. Invalid, with errno set, when the open fails.
UniqueFd open_for_reading(const char* path);

}  // namespace orbelune::base
