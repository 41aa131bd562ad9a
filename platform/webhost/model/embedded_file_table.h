#pragma once
// The application's embedded pages: files compressed with Brotli when the application is built
// and kept in the executable's read-only data; each is decompressed only when the host asks for it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orbelune::webhost {

struct EmbeddedFile {
  std::string_view key;                      // path from the web root: "/index.html"
  std::span<const std::uint8_t> compressed;  // one Brotli stream
  std::size_t size = 0;                      // decompressed size in bytes
};

class EmbeddedFileTable {
 public:
  EmbeddedFileTable() = default;
  explicit EmbeddedFileTable(std::span<const EmbeddedFile> files) : m_files(files) {}

  // The host's set-up step; the table needs none.
  void set_up() {}

  // The decompressed bytes under exactly `key` (case-sensitive, with the leading "/"), as a new
  // buffer; nothing for a key the table does not hold or data that does not decompress.
  std::optional<std::vector<std::uint8_t>> get_file(std::string_view key) const;

  // Content-security hashes of the page's inline scripts. No policy is set, so none are kept.
  std::span<const std::string> csp_hashes(std::string_view key) const;

  auto begin() const { return m_files.begin(); }
  auto end() const { return m_files.end(); }
  std::size_t size() const { return m_files.size(); }

 private:
  std::span<const EmbeddedFile> m_files;
};

}  // namespace orbelune::webhost
