#include "package/extraction_space.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

#include "base/os_error.h"
#include "zip/safe_path.h"

namespace orbelune {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) { return b > kMax - a ? kMax : a + b; }

std::uint64_t saturating_multiply(std::uint64_t a, std::uint64_t b) {
  return a != 0 && b > kMax / a ? kMax : a * b;
}

std::optional<std::uint64_t> free_bytes(const std::filesystem::path& folder) {
  struct statvfs info {};
  if (::statvfs(folder.c_str(), &info) != 0) return std::nullopt;
  return saturating_multiply(info.f_bavail, info.f_frsize);
}

}  // namespace

std::uint64_t extraction_size_bound(std::span<const zip::EntryRecord> records) {
  std::unordered_map<std::string, std::uint64_t> largest;  // by target path
  for (const auto& record : records) {
    if (record.refused) break;
    const auto path = zip::safe_relative_path(record.name);
    if (!path) continue;
    if (zip::names_folder(record.name)) continue;
    if (path->empty()) break;  // the folder itself cannot become a file
    std::uint64_t& size = largest[path->native()];
    size = std::max(size, record.uncompressed_size);
  }
  std::uint64_t total = 0;
  for (const auto& [path, size] : largest) total = saturating_add(total, size);
  return total;
}

std::expected<void, std::string> check_room_for(const zip::Archive& archive, const std::filesystem::path& folder) {
  const std::size_t count = zip::archive_entry_count(archive);
  std::vector<zip::EntryRecord> records;
  records.reserve(count);
  for (std::size_t index = 0; index < count; ++index) records.push_back(zip::archive_entry_record(archive, index));
  const auto available = free_bytes(folder);
  if (available && extraction_size_bound(records) > *available) {
    return std::unexpected(base::os_error_text(ENOSPC));
  }
  return {};
}

}  // namespace orbelune
