// Turns reader errors into their texts; one place for every prefix.
#include "zip/error.h"

#include "base/os_error.h"

namespace orbelune::zip {

// Builds the text from the kind. Io, InvalidArchive and UnsupportedArchive put a prefix before
// `reason`. Open and Decode give `reason` alone. FileNotFound, InvalidPassword and InvalidChecksum
// give fixed texts and ignore `reason`.
std::string archive_error_text(const Error& error) {
  switch (error.kind) {
    case ErrorKind::Open:
      return error.reason;
    case ErrorKind::Io:
      return "i/o error: " + error.reason;
    case ErrorKind::InvalidArchive:
      return "invalid Zip archive: " + error.reason;
    case ErrorKind::UnsupportedArchive:
      return "unsupported Zip archive: " + error.reason;
    case ErrorKind::FileNotFound:
      return "specified file not found in archive";
    case ErrorKind::InvalidPassword:
      return "The password provided is incorrect";
    case ErrorKind::InvalidChecksum:
      return "Invalid checksum";
    case ErrorKind::Decode:
      return error.reason;
  }
  // Reached only when `kind` holds a value outside the enumerators, such as one made by a cast;
  // the reason is then returned with no prefix.
  return error.reason;
}

Error invalid_archive(std::string reason) { return {ErrorKind::InvalidArchive, std::move(reason)}; }

Error unsupported_archive(std::string reason) { return {ErrorKind::UnsupportedArchive, std::move(reason)}; }

Error io_error(int os_error_code) { return {ErrorKind::Io, base::os_error_text(os_error_code)}; }

}  // namespace orbelune::zip
