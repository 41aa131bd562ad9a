/*
 * Creates a fresh folder for one extraction under the temporary folder. A clock reading becomes a
 * nanosecond count, the count becomes a hexadecimal name, and creation raises the count one at a
 * time until a name is free.
 */
#include "package/extraction_folder.h"

#include <sys/stat.h>

#include <cerrno>

#include "base/os_error.h"

namespace orbelune {

unsigned128 nanoseconds_since_epoch(std::chrono::system_clock::time_point now) {
  const auto since = now.time_since_epoch();
  // A clock reading at or before the epoch gives 0, so the unsigned count cannot wrap around.
  if (since <= decltype(since)::zero()) return 0;
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds);
  // The whole seconds and the remainder are combined in 128 bits. For example, 1.5 s gives 1 *
  // 1000000000 + 500000000 = 1500000000.
  return static_cast<unsigned128>(seconds.count()) * 1'000'000'000u + static_cast<unsigned128>(nanos.count());
}

std::string extraction_folder_name(unsigned128 nanoseconds) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string hex;
  do {
    // The name is built from the low nibble up, and the do-while always emits at least one digit.
    // So 300 (0x12c) gives "c", then "2c", then "12c", and 0 still gives "0".
    hex.insert(hex.begin(), digits[static_cast<unsigned>(nanoseconds & 0xF)]);
    nanoseconds >>= 4;
  } while (nanoseconds != 0);
  return "orbelune-" + hex;
}

std::expected<std::filesystem::path, std::string> create_extraction_folder(const std::filesystem::path& temp_dir,
                                                                           unsigned128 nanoseconds) {
  std::error_code error;
  std::filesystem::create_directories(temp_dir, error);
  if (error) return std::unexpected(base::os_error_text(error));
  for (;; ++nanoseconds) {
    std::filesystem::path folder = temp_dir / extraction_folder_name(nanoseconds);
    // Unlike create_directories, mkdir fails with EEXIST on a name that is taken, which is what
    // lets the loop refuse an existing folder. Mode 0700 limits access to the owner, as masked by
    // the umask.
    if (::mkdir(folder.c_str(), 0700) == 0) return folder;
    if (errno != EEXIST) return std::unexpected(base::os_error_text(errno));
  }
}

}  // namespace orbelune
