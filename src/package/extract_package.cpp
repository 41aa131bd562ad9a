// Extracts every safely named entry of a tour package, streaming each entry to its file.
#include "package/extract_package.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <system_error>

#include "base/os_error.h"
#include "base/unique_fd.h"
#include "package/extraction_space.h"
#include "package/file_text.h"
#include "zip/archive.h"

namespace orbelune {

static std::unexpected<std::string> system_error(int code) { return std::unexpected(base::os_error_text(code)); }

static std::unexpected<std::string> archive_error(const zip::Error& error) {
  return std::unexpected(zip::archive_error_text(error));
}

static std::expected<void, std::string> create_folder_tree(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return system_error(error.value());
  return {};
}

// The folder that the previous file went into. Entries of one folder usually come together, and
// a folder made here stays a folder (a file cannot be opened over it), so it is made only once.
struct LastFolder {
  std::filesystem::path path;
  bool made = false;
};

static std::expected<void, std::string> create_parent(const std::filesystem::path& target, LastFolder& last) {
  if (!target.has_parent_path()) return {};
  std::filesystem::path parent = target.parent_path();
  if (last.made && parent == last.path) return {};
  last.made = false;
  if (auto created = create_folder_tree(parent); !created) return created;
  last.path = std::move(parent);
  last.made = true;
  return {};
}

// The file is created (or truncated) before any data is read, so a failed read leaves it
// there; the data is written piece by piece as it is decoded, and a failed decode or checksum
// truncates what was written, leaving the file empty. A failed write leaves what reached it.
static std::expected<void, std::string> extract_file(zip::Entry& entry, const std::filesystem::path& target,
                                                     LastFolder& last_folder) {
  if (auto created = create_parent(target, last_folder); !created) return created;
  const base::UniqueFd file(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!file.valid()) return system_error(errno);
  for (;;) {
    auto piece = zip::read_entry_chunk(entry);
    if (!piece) {
      // Nothing useful can be done if even this fails; the read error is the one to report.
      [[maybe_unused]] const int ignored = ::ftruncate(file.get(), 0);
      return archive_error(piece.error());
    }
    if (piece->empty()) break;
    const std::string_view bytes(reinterpret_cast<const char*>(piece->data()), piece->size());
    if (auto written = write_all_bytes(file.get(), bytes); !written) return written;
  }
  return {};
}

static std::expected<void, std::string> extract_entry(const zip::Archive& archive, std::size_t index,
                                                      const std::filesystem::path& folder, LastFolder& last_folder) {
  auto entry = zip::archive_entry_at(archive, index);
  if (!entry) return archive_error(entry.error());
  // Names that would leave the folder are passed over without a word.
  const auto safe_path = zip::entry_safe_path(*entry);
  if (!safe_path) return {};
  // The system refuses any path of PATH_MAX bytes or more; saying so here spares building and
  // walking a path of tens of thousands of folders only to hear it.
  if (folder.native().size() + 1 + safe_path->native().size() >= PATH_MAX) return system_error(ENAMETOOLONG);
  const std::filesystem::path target = folder / *safe_path;
  if (zip::entry_is_folder(*entry)) return create_folder_tree(target);
  return extract_file(*entry, target, last_folder);
}

std::expected<void, std::string> extract_package(const std::filesystem::path& package,
                                                 const std::filesystem::path& folder) {
  auto file = zip::ArchiveFile::open(package);
  if (!file) return archive_error(file.error());
  auto archive = zip::open_archive(std::move(*file));
  if (!archive) return archive_error(archive.error());
  // A package that cannot fit would fill the disk before failing; it fails here, nothing written.
  if (auto room = check_room_for(*archive, folder); !room) return room;
  // Entries are visited once, in the directory's order; a later entry replaces an earlier file.
  LastFolder last_folder;
  for (std::size_t index = 0; index < zip::archive_entry_count(*archive); ++index) {
    if (auto extracted = extract_entry(*archive, index, folder, last_folder); !extracted) return extracted;
  }
  return {};
}

}  // namespace orbelune
