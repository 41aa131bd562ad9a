// Formats operating-system errors the one way the application shows them.
#include "base/os_error.h"

namespace orbelune::base {

std::string system_message(int os_error_code) {
  // The system category's message is strerror_r's text, safe to call from any thread.
  return std::system_category().message(os_error_code);
}

std::string os_error_text(int os_error_code) {
  return system_message(os_error_code) + " (os error " + std::to_string(os_error_code) + ")";
}

std::string os_error_text(const std::error_code& error) { return os_error_text(error.value()); }

}  // namespace orbelune::base
