#pragma once
// Writing one answer: its formatted head, then its body from the answer's string or from its file.
#include <chrono>
#include <expected>
#include <span>
#include <string>

#include "answer_format.h"
#include "http/message.h"

namespace http::detail {

// File bodies up to this size are copied into the scratch buffer and go out with the head in one
// gather write; larger ones go through sendfile(2).
inline constexpr std::size_t copied_file_bytes = 64 * 1024;

// `scratch` holds at least `copied_file_bytes`. An error means the answer is incomplete on the
// wire, so its connection must be closed.
std::expected<void, std::string> write_answer(int socket_fd, const WireAnswer& wire, const Response& response,
                                              std::span<char> scratch, std::chrono::milliseconds stall_timeout);

}  // namespace http::detail
