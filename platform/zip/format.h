#pragma once
// On-disk constants of the ZIP format, named as the PKWARE application note names them.
#include <cstdint>

namespace orbelune::zip::format {

// Record signatures.
constexpr std::uint32_t local_file_header_signature = 0x04034b50;
constexpr std::uint32_t central_file_header_signature = 0x02014b50;
constexpr std::uint32_t end_of_central_dir_signature = 0x06054b50;
constexpr std::uint32_t zip64_end_of_central_dir_signature = 0x06064b50;
constexpr std::uint32_t zip64_end_of_central_dir_locator_signature = 0x07064b50;

// Fixed lengths of the records; variable fields follow where noted.
constexpr std::uint32_t local_file_header_length = 30;        // + file name + extra field
constexpr std::uint32_t central_file_header_length = 46;      // + file name + extra field + file comment
constexpr std::uint32_t end_of_central_dir_length = 22;       // + .ZIP file comment
constexpr std::uint32_t zip64_end_of_central_dir_length = 56;  // + zip64 extensible data sector
constexpr std::uint32_t zip64_end_of_central_dir_locator_length = 20;
constexpr std::uint32_t max_comment_length = 0xffff;

// Values that say "the real one is in a ZIP64 record".
constexpr std::uint16_t zip64_marker_16 = 0xffff;
constexpr std::uint32_t zip64_marker_32 = 0xffffffff;

// General purpose bit flag.
constexpr std::uint16_t flag_encrypted = 1u << 0;
constexpr std::uint16_t flag_language_encoding = 1u << 11;  // file name and comment are UTF-8

// Compression methods.
constexpr std::uint16_t method_stored = 0;
constexpr std::uint16_t method_deflated = 8;
constexpr std::uint16_t method_deflate64 = 9;
constexpr std::uint16_t method_bzip2 = 12;
constexpr std::uint16_t method_lzma = 14;
constexpr std::uint16_t method_zstd = 93;
constexpr std::uint16_t method_xz = 95;
constexpr std::uint16_t method_aes = 99;  // WinZip AES: always encrypted

// Extra field header IDs.
constexpr std::uint16_t zip64_extended_information_extra_field = 0x0001;
constexpr std::uint16_t info_zip_unicode_path_extra_field = 0x7075;

// LZMA properties header that precedes the LZMA data: version (2), properties size (2), properties.
constexpr std::uint32_t lzma_header_length = 4;
constexpr std::uint16_t lzma_properties_length = 5;

}  // namespace orbelune::zip::format
