// Building answers and reading request headers.
#include "http/message.h"

#include <utility>

#include "base/ascii_case.h"

namespace http {

// Compares names case-insensitively in ASCII and returns the first match, so when a field repeats,
// later copies are never seen; the view points into the request's own storage and lasts only as
// long as that header.
std::optional<std::string_view> find_header(const Request& request, std::string_view name) {
  for (const auto& header : request.headers) {
    if (orbelune::base::equal_ignoring_ascii_case(header.name, name)) return header.value;
  }
  return std::nullopt;
}

Response bytes_response(std::string content) {
  Response response;
  response.body = std::move(content);
  return response;
}

Response file_response(orbelune::base::UniqueFd file, std::uint64_t size) {
  Response response;
  response.headers.reserve(4);
  response.file = FileBody{std::move(file), size};
  return response;
}

Response text_response(std::string text) {
  Response response = bytes_response(std::move(text));
  // Appended after any headers already present; a later add_header with the same name keeps both
  // rather than replacing this one.
  add_header(response, make_header("Content-Type", "text/plain; charset=UTF-8"));
  return response;
}

Header make_header(std::string name, std::string value) { return Header{std::move(name), std::move(value)}; }

// Appends without checking for an existing field of that name, so duplicates go out in the order
// added.
void add_header(Response& response, Header header) { response.headers.push_back(std::move(header)); }

}  // namespace http
