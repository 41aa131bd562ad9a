#pragma once
// Errors of the ZIP archive reader and the texts they read as.
#include <string>

namespace orbelune::zip {

enum class ErrorKind {
  Io,                  // reading the archive file failed
  Open,                // the archive's file could not be opened; `reason` is the whole text
  InvalidArchive,      // the file is no ZIP archive or its records are damaged
  UnsupportedArchive,  // encryption, or a method the reader cannot decode
  FileNotFound,        // no entry of that name
  InvalidPassword,     // the password does not decrypt the entry
  InvalidChecksum,     // the decoded data's CRC-32 differs from the stored one
  Decode,              // a decoder refused the compressed data; `reason` is its text
};

struct Error {
  ErrorKind kind;
  std::string reason;  // what follows the kind's prefix, or the whole text for Decode
};

// The error as one line: the reason alone for Open, "i/o error: ...", "invalid Zip archive: ...", "unsupported Zip archive: ...",
// "specified file not found in archive", "The password provided is incorrect", "Invalid checksum",
// or a decoder's own text.
std::string archive_error_text(const Error& error);

Error invalid_archive(std::string reason);
Error unsupported_archive(std::string reason);
Error io_error(int os_error_code);

}  // namespace orbelune::zip
