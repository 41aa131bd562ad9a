#pragma once
// A tmpfs of a given size (and inode count) on a fresh folder, for tests that need a file system to run full.
// Mounting needs the right to mount; a test skips itself when mounted() is false.
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <string>

namespace orbelune::testing {

class SmallTmpfs {
 public:
  // `inodes` 0 keeps the file system's default.
  explicit SmallTmpfs(std::size_t bytes, std::size_t inodes = 0) {
    std::string pattern = (std::filesystem::temp_directory_path() / "orbelune-tmpfs-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    m_path = pattern;
    std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (inodes != 0) options += ",nr_inodes=" + std::to_string(inodes);
    m_mounted = ::mount("tmpfs", m_path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
  }
  ~SmallTmpfs() {
    if (m_path.empty()) return;
    if (m_mounted) ::umount2(m_path.c_str(), MNT_DETACH);
    ::rmdir(m_path.c_str());
  }
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;

  bool mounted() const { return m_mounted; }
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
  bool m_mounted = false;
};

}  // namespace orbelune::testing
