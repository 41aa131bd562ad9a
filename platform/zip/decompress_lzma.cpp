// LZMA (method 14) and xz (method 95), both through liblzma.
#include <lzma.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zip/decompressor.h"
#include "zip/format.h"

namespace orbelune::zip {
namespace {

// The decoder takes as much memory as the data's header asks for its dictionary, so a small
// entry could claim gigabytes. The largest dictionary that a standard setting writes is 7-Zip's
// ultra level for LZMA in ZIP, 256 MiB (xz -9 and -9e, LZMA -9 ask for 64 MiB); the decoder's
// own state adds some tens of KiB. Data asking for more is refused before anything is allocated.
constexpr std::uint64_t memory_limit = 257 * 1024 * 1024;

std::string over_limit(const char* method) {
  return std::string(method) + " data needs more memory to decode than the limit of " +
         std::to_string(memory_limit / (1024 * 1024)) + " MiB";
}

struct FreeDeleter {
  void operator()(void* pointer) const { std::free(pointer); }
};

const char* lzma_error_name(lzma_ret status) {
  switch (status) {
    case LZMA_MEM_ERROR:
      return "out of memory";
    case LZMA_MEMLIMIT_ERROR:
      return "memory limit reached";
    case LZMA_FORMAT_ERROR:
      return "unknown file format";
    case LZMA_OPTIONS_ERROR:
      return "unsupported options";
    case LZMA_DATA_ERROR:
      return "data is corrupt";
    case LZMA_BUF_ERROR:
      return "unexpected end of data";
    default:
      return "stream error";
  }
}

// Owns an lzma_stream; the decoder kind is chosen by whoever initialises it.
class LzmaStream {
 public:
  LzmaStream() = default;
  ~LzmaStream() {
    if (m_initialised) lzma_end(&m_stream);
  }
  LzmaStream(const LzmaStream&) = delete;
  LzmaStream& operator=(const LzmaStream&) = delete;

  lzma_ret start_xz() {
    const lzma_ret status = lzma_stream_decoder(&m_stream, memory_limit, LZMA_CONCATENATED);
    m_initialised = status == LZMA_OK;
    return status;
  }

  lzma_ret start_raw(const lzma_filter* filters) {
    const lzma_ret status = lzma_raw_decoder(&m_stream, filters);
    m_initialised = status == LZMA_OK;
    return status;
  }

  std::expected<DecodeStep, std::string> decode(const char* method, std::span<const std::uint8_t> in,
                                                std::span<std::uint8_t> out, bool input_ends) {
    m_stream.next_in = in.data();
    m_stream.avail_in = in.size();
    m_stream.next_out = out.data();
    m_stream.avail_out = out.size();
    const lzma_ret status = lzma_code(&m_stream, input_ends ? LZMA_FINISH : LZMA_RUN);
    DecodeStep step{in.size() - m_stream.avail_in, out.size() - m_stream.avail_out, status == LZMA_STREAM_END};
    // LZMA_BUF_ERROR only says that no progress was possible; the caller sees that in the step.
    if (status == LZMA_OK || status == LZMA_STREAM_END || status == LZMA_BUF_ERROR) return step;
    if (status == LZMA_MEMLIMIT_ERROR) return std::unexpected(over_limit(method));
    return std::unexpected(std::string("Corrupt ") + method + " data: " + lzma_error_name(status));
  }

 private:
  lzma_stream m_stream = LZMA_STREAM_INIT;
  bool m_initialised = false;
};

class XzDecompressor final : public Decompressor {
 public:
  std::expected<DecodeStep, std::string> decode(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                                                bool input_ends) override {
    if (!m_started) {
      m_started = true;
      if (const lzma_ret status = m_stream.start_xz(); status != LZMA_OK) {
        return std::unexpected(std::string("Corrupt xz data: ") + lzma_error_name(status));
      }
    }
    return m_stream.decode("xz", in, out, input_ends);
  }

 private:
  LzmaStream m_stream;
  bool m_started = false;
};

// The LZMA data of a ZIP entry starts with a header: the encoder's version (2 bytes), the size
// of the properties (2 bytes, always 5) and the LZMA properties. The header is gathered first,
// as it may straddle two input buffers.
class LzmaDecompressor final : public Decompressor {
 public:
  explicit LzmaDecompressor(const DecodeParameters& parameters) : m_uncompressed_size(parameters.uncompressed_size) {}

  std::expected<DecodeStep, std::string> decode(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                                                bool input_ends) override {
    std::size_t consumed = 0;
    if (m_header_filled < m_header.size()) {
      consumed = std::min(in.size(), m_header.size() - m_header_filled);
      std::memcpy(m_header.data() + m_header_filled, in.data(), consumed);
      m_header_filled += consumed;
      if (m_header_filled < m_header.size()) return DecodeStep{consumed, 0, false};
      if (auto started = start(); !started) return std::unexpected(started.error());
    }
    auto step = m_stream.decode("LZMA", in.subspan(consumed), out, input_ends);
    if (step) step->consumed += consumed;
    return step;
  }

 private:
  static constexpr std::size_t header_length = format::lzma_header_length + format::lzma_properties_length;

  std::expected<void, std::string> start() {
    const std::uint16_t properties_length = static_cast<std::uint16_t>(m_header[2] | m_header[3] << 8);
    if (properties_length != format::lzma_properties_length) {
      return std::unexpected(std::string("Corrupt LZMA data: unsupported properties size"));
    }
    lzma_filter lzma1{LZMA_FILTER_LZMA1, nullptr};
    if (lzma_properties_decode(&lzma1, nullptr, m_header.data() + format::lzma_header_length,
                               format::lzma_properties_length) != LZMA_OK) {
      return std::unexpected(std::string("Corrupt LZMA data: unsupported options"));
    }
    // liblzma allocates the options with malloc; the decoder keeps its own copy.
    const std::unique_ptr<lzma_options_lzma, FreeDeleter> options(static_cast<lzma_options_lzma*>(lzma1.options));
    // The size is known from the directory, so the data may end with or without an end marker
    // (general purpose bit 1 says which; trusting the size accepts both). No match reaches back
    // further than the data decoded so far, so a dictionary larger than the entry is never used
    // and is not allocated.
    options->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    options->ext_size_low = static_cast<std::uint32_t>(m_uncompressed_size);
    options->ext_size_high = static_cast<std::uint32_t>(m_uncompressed_size >> 32);
    const std::uint64_t needed = std::max<std::uint64_t>(m_uncompressed_size, LZMA_DICT_SIZE_MIN);
    options->dict_size = static_cast<std::uint32_t>(std::min<std::uint64_t>(options->dict_size, needed));
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, options.get()}, {LZMA_VLI_UNKNOWN, nullptr}};
    // The raw decoder takes no limit of its own, so the need is asked first.
    if (lzma_raw_decoder_memusage(filters) > memory_limit) return std::unexpected(over_limit("LZMA"));
    const lzma_ret status = m_stream.start_raw(filters);
    if (status != LZMA_OK) return std::unexpected(std::string("Corrupt LZMA data: ") + lzma_error_name(status));
    return {};
  }

  std::uint64_t m_uncompressed_size;
  std::array<std::uint8_t, header_length> m_header{};
  std::size_t m_header_filled = 0;
  LzmaStream m_stream;
};

}  // namespace

std::unique_ptr<Decompressor> make_lzma_decompressor(const DecodeParameters& parameters) {
  return std::make_unique<LzmaDecompressor>(parameters);
}

std::unique_ptr<Decompressor> make_xz_decompressor(const DecodeParameters&) {
  return std::make_unique<XzDecompressor>();
}

}  // namespace orbelune::zip
