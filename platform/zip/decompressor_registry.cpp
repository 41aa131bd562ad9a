// The table of compression methods the reader decodes (stored data needs no decoder).
#include "zip/decompressor.h"

#include "zip/format.h"

namespace orbelune::zip {

// One row of the table: a method number and the factory that builds its decoder.
struct RegisteredMethod {
  std::uint16_t method;
  DecompressorFactory factory;
};

// The Deflate64 row exists only when ORBELUNE_ZIP_HAVE_DEFLATE64 is nonzero at build time.
static constexpr RegisteredMethod registered_methods[] = {
    {format::method_deflated, make_deflate_decompressor},
#if ORBELUNE_ZIP_HAVE_DEFLATE64
    {format::method_deflate64, make_deflate64_decompressor},
#endif
    {format::method_bzip2, make_bzip2_decompressor},
    {format::method_lzma, make_lzma_decompressor},
    {format::method_zstd, make_zstd_decompressor},
    {format::method_xz, make_xz_decompressor},
};

// Linear scan returning the first row whose method matches; null for any method without a row,
// stored data included.
DecompressorFactory find_decompressor(std::uint16_t method) {
  for (const auto& registered : registered_methods) {
    if (registered.method == method) return registered.factory;
  }
  return nullptr;
}

}  // namespace orbelune::zip
