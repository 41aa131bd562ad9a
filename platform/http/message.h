#pragma once
// A request as the server hands it over, and an answer as the caller builds it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/unique_fd.h"

namespace http {

namespace detail {
class Connection;
}

struct Header {
  std::string name;
  std::string value;
};

struct Request {
  std::string method;
  std::string target;  // exactly as sent in the request line
  unsigned version = 11;  // 10 for HTTP/1.0, 11 for HTTP/1.1
  std::vector<Header> headers;  // in the order they arrived; the body is read and dropped
  // Where the answer goes; empty for a request built by hand.
  std::shared_ptr<detail::Connection> connection;
};

// A body that is sent straight from an open file, so that an answer costs the same memory
// whatever the file's size.
struct FileBody {
  orbelune::base::UniqueFd file;
  std::uint64_t size = 0;  // the bytes from offset 0 that are sent
};

struct Response {
  unsigned status = 200;
  std::vector<Header> headers;  // in the order they were added
  std::string body;  // unused when `file` is set
  std::optional<FileBody> file;

  std::uint64_t body_size() const { return file ? file->size : body.size(); }
};

// The value of the first header named `name` (compared without regard to ASCII case).
std::optional<std::string_view> find_header(const Request& request, std::string_view name);

// An answer with status 200, no headers yet and `content` as its body.
Response bytes_response(std::string content);

// An answer with status 200, no headers yet and the first `size` bytes of `file` as its body.
Response file_response(orbelune::base::UniqueFd file, std::uint64_t size);

// An answer whose body is `text`, with "Content-Type: text/plain; charset=UTF-8"; status 200 until changed.
Response text_response(std::string text);

Header make_header(std::string name, std::string value);

// Appends behind the headers already there.
void add_header(Response& response, Header header);

}  // namespace http
