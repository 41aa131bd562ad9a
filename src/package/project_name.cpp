#include "package/project_name.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <istream>
#include <memory>
#include <optional>
#include <streambuf>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/unique_fd.h"
#include "base/utf8.h"

namespace orbelune {
namespace {

constexpr std::size_t kMaxNesting = 128;
constexpr std::size_t kReadBuffer = 64 * 1024;

// The file's bytes for the parser, a buffer at a time, checked as UTF-8 on their way: the parser
// itself checks only what stands in strings.
class CheckedFile final : public std::streambuf {
 public:
  explicit CheckedFile(int fd) : m_fd(fd), m_buffer(std::make_unique_for_overwrite<char[]>(kReadBuffer)) {}

  // After the last byte: whether every byte was read and the whole is UTF-8.
  bool read_whole_utf8() const { return !m_failed && m_utf8.valid(); }

 private:
  int_type underflow() override {
    for (;;) {
      const ssize_t n = ::read(m_fd, m_buffer.get(), kReadBuffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        m_failed = n < 0;
        return traits_type::eof();
      }
      m_utf8.feed({m_buffer.get(), static_cast<std::size_t>(n)});
      setg(m_buffer.get(), m_buffer.get(), m_buffer.get() + n);
      return traits_type::to_int_type(m_buffer[0]);
    }
  }

  int m_fd;
  std::unique_ptr<char[]> m_buffer;
  base::Utf8Validator m_utf8;
  bool m_failed = false;
};

// Follows the document's events and keeps only the string value of the top-level object's member
// "name". Of several such members the last one counts, as when the whole document is read into an
// object. The parser has no depth limit of its own, so nesting deeper than the limit stops it.
class NameReader final : public nlohmann::json_sax<nlohmann::json> {
 public:
  // After a whole document: its name, if it is an object with a string "name".
  std::optional<std::string> name() && { return m_top_is_object ? std::move(m_name) : std::nullopt; }

  bool null() override { return other_value(); }
  bool boolean(bool) override { return other_value(); }
  bool number_integer(number_integer_t) override { return other_value(); }
  bool number_unsigned(number_unsigned_t) override { return other_value(); }
  bool number_float(number_float_t, const string_t&) override { return other_value(); }
  bool binary(binary_t&) override { return other_value(); }
  bool string(string_t& text) override {
    if (!at_name()) return other_value();
    m_name = std::move(text);
    m_after_name_key = false;
    return true;
  }
  bool start_object(std::size_t) override {
    if (m_depth == 0) m_top_is_object = true;
    other_value();
    return ++m_depth <= kMaxNesting;
  }
  bool key(string_t& key) override {
    if (m_depth == 1) m_after_name_key = key == "name";
    return true;
  }
  bool end_object() override {
    --m_depth;
    return true;
  }
  bool start_array(std::size_t) override {
    other_value();
    return ++m_depth <= kMaxNesting;
  }
  bool end_array() override {
    --m_depth;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  bool at_name() const { return m_depth == 1 && m_after_name_key; }

  // A "name" that is no string replaces an earlier string one.
  bool other_value() {
    if (at_name()) m_name.reset();
    m_after_name_key = false;
    return true;
  }

  std::size_t m_depth = 0;
  bool m_top_is_object = false;
  bool m_after_name_key = false;
  std::optional<std::string> m_name;
};

// The parser would skip a byte-order mark; the document format does not allow one.
bool starts_with_bom(int fd) {
  char start[3];
  return ::pread(fd, start, sizeof start, 0) == sizeof start && std::string_view(start, sizeof start) == "\xEF\xBB\xBF";
}

}  // namespace

std::optional<std::string> read_project_name(const std::filesystem::path& extraction_folder) {
  const base::UniqueFd file(::open((extraction_folder / "project.json").c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid() || starts_with_bom(file.get())) return std::nullopt;
  CheckedFile bytes(file.get());
  std::istream stream(&bytes);
  NameReader reader;
  // Strict: one value, then nothing but JSON white space up to the end of the file.
  const bool parsed = nlohmann::json::sax_parse(stream, &reader, nlohmann::json::input_format_t::json, /*strict=*/true);
  if (!parsed || !bytes.read_whole_utf8()) return std::nullopt;
  return std::move(reader).name();
}

}  // namespace orbelune
