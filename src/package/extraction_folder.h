#pragma once
// Naming and creating the folder one open extracts into.
#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace orbelune {

__extension__ typedef unsigned __int128 unsigned128;

// Nanoseconds since 1970 of a clock reading; 0 for a reading at or before 1970.
unsigned128 nanoseconds_since_epoch(std::chrono::system_clock::time_point now);

// "orbelune-" followed by the count in lower-case hexadecimal, without leading zeros.
std::string extraction_folder_name(unsigned128 nanoseconds);

// Creates a new folder, private to the user, in `temp_dir`, named from `nanoseconds`. A name that is
// already taken is never reused (another user could have planted it): the count goes on by one
// until a name is free. Gives the folder's path, or the system's error text.
std::expected<std::filesystem::path, std::string> create_extraction_folder(const std::filesystem::path& temp_dir,
                                                                           unsigned128 nanoseconds);

}  // namespace orbelune
