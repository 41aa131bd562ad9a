#pragma once
// Operating-system errors as the application shows them: the system's message, then the code.
#include <string>
#include <system_error>

namespace orbelune {

// "No such file or directory (os error 2)"
std::string os_error_text(int code);
std::string os_error_text(const std::error_code& error);

}  // namespace orbelune
