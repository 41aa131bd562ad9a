/*
 * Passes the flags described in the header to open and wraps the result, -1 on failure, in a
 * UniqueFd.
 */
#include "base/open_for_reading.h"

#include <fcntl.h>

namespace orbelune::base {

UniqueFd open_for_reading(const char* path) {
  return UniqueFd(::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
}

}  // namespace orbelune::base
