#pragma once
// The text of an operating-system error: the system's message, " (os error ", the code, ")".
#include <string>
#include <system_error>

namespace orbelune::base {

std::string os_error_text(int os_error_code);
// The system's message alone, without the code.
std::string system_message(int os_error_code);
std::string os_error_text(const std::error_code& error);

}  // namespace orbelune::base
