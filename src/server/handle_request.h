#pragma once
// Answering one request of the local server with the file it names.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "http/message.h"
#include "server/served_file.h"

namespace orbelune {

using FileOpener = std::expected<ServedFile, FileProblem> (*)(const std::string& native_path);

struct ServeSettings {
  std::filesystem::path root;  // SERVER_ROOT
  std::uint16_t port = 0;  // the server's own port, for the Host check and the allowed origin
  FileOpener open_file = nullptr;  // nullptr: open_served_file
};

// The answer to `request`, touching no socket: 200 with the whole file (sent from the open file
// later), its content type and the server's own origin as the only one allowed to read it; 404 "Not found: " + the request path for
// anything that is not a regular file inside an extraction folder of this process, or for a Host
// other than the server itself; 500 "read error" when the file cannot be opened for reading.
http::Response answer_request(const http::Request& request, const ServeSettings& settings);

// Answers `request` with SERVER_ROOT as the root and sends the answer; a failed send is ignored.
void handle_request(http::Request&& request, std::uint16_t port);

}  // namespace orbelune
