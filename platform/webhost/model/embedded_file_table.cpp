// Looks up an embedded file by its exact key and decompresses its Brotli stream.
#include "webhost/model/embedded_file_table.h"

#include <brotli/decode.h>

namespace orbelune::webhost {

std::optional<std::vector<std::uint8_t>> EmbeddedFileTable::get_file(std::string_view key) const {
  for (const EmbeddedFile& file : m_files) {
    if (file.key != key) continue;
    std::vector<std::uint8_t> bytes(file.size);
    std::size_t decoded_size = bytes.size();
    // The size is known from the build, so one call decodes the whole stream; a stream that
    // needs more room than that, or ends early, is not the file that was embedded.
    const BrotliDecoderResult result =
        BrotliDecoderDecompress(file.compressed.size(), file.compressed.data(), &decoded_size, bytes.data());
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != file.size) return std::nullopt;
    return bytes;
  }
  return std::nullopt;
}

std::span<const std::string> EmbeddedFileTable::csp_hashes(std::string_view) const { return {}; }

}  // namespace orbelune::webhost
