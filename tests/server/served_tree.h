#pragma once
// A small server root in a fresh temporary folder: one extraction folder registered as this
// process's own, one folder that is not, and a file loose in the root.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "http/message.h"
#include "server/served_folders.h"

namespace orbelune::testing_server {

inline std::string big_content() {
  std::string content(40000, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 % 256);
  return content;
}

// The body an answer would send: its text, or what its file holds.
inline std::string body_of(const http::Response& response) {
  if (!response.file) return response.body;
  std::string content(response.file->size, '\0');
  const auto got = ::pread(response.file->file.get(), content.data(), content.size(), 0);
  content.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
  return content;
}

class ServedTree {
 public:
  ServedTree() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orbelune-server-test-XXXXXX").string();
    m_root = ::mkdtemp(pattern.data());
    write("orbelune-1/web/index.html", "<html>tour</html>");
    write("orbelune-1/web/a b.txt", "space");
    write("orbelune-1/web/a+b.txt", "plus");
    write("orbelune-1/web/a#b.txt", "hash");
    write("orbelune-1/web/x.JS", "script");
    write("orbelune-1/web/big.mp4", big_content());
    std::filesystem::create_directories(m_root / "orbelune-1/web/sub");
    write("other/secret.txt", "secret");
    write("loose.txt", "loose");
    register_extraction_folder(m_root / "orbelune-1");
  }
  ServedTree(const ServedTree&) = delete;
  ServedTree& operator=(const ServedTree&) = delete;
  ~ServedTree() {
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
  }

  const std::filesystem::path& root() const { return m_root; }

 private:
  void write(const std::string& relative, const std::string& content) {
    const auto path = m_root / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }

  std::filesystem::path m_root;
};

}  // namespace orbelune::testing_server
