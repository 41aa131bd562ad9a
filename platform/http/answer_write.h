#pragma once
// Writing one answer: its formatted head, then its body from the answer's string or from its file.
#include <chrono>
#include <expected>
#include <string>

#include "answer_format.h"
#include "socket_write.h"
#include "http/message.h"

namespace http::detail {

// A file body goes through sendfile(2) whatever its size: measured against reading it into a
// buffer first, it is as fast for a 4 KiB file and faster from 16 KiB on. An error means the answer
// is incomplete on the wire, so its connection must be closed.
std::expected<void, std::string> write_answer(int socket_fd, const WireAnswer& wire, const Response& response,
                                              const StallLimit& stall);

}  // namespace http::detail
