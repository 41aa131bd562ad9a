#pragma once
// A small ext4 file system in an image file, mounted through a loop device, for tests that need
// folders to take blocks as on a disk (a tmpfs charges none for them). Making and mounting it needs
// mkfs.ext4 and the right to mount; a test skips itself when mounted() is false.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace orbelune::testing {

class SmallExt4 {
 public:
  // 4 KiB blocks, none kept for root (the tests run as root, which could use them), no journal.
  SmallExt4(std::size_t bytes, std::size_t inodes) {
    std::string pattern = (std::filesystem::temp_directory_path() / "orbelune-ext4-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    m_root = pattern;
    const auto image = m_root / "disk.img";
    m_path = m_root / "mnt";
    std::error_code error;
    std::filesystem::create_directory(m_path, error);
    if (error) return;
    { const int fd = ::open(image.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600); if (fd < 0) return; ::close(fd); }
    std::filesystem::resize_file(image, bytes, error);
    if (error) return;
    const std::string command = "PATH=\"$PATH:/usr/sbin:/sbin\" mkfs.ext4 -q -F -b 4096 -m 0 -O ^has_journal -N " +
                                std::to_string(inodes) + " '" + image.string() + "' >/dev/null 2>&1 && mount -o loop '" +
                                image.string() + "' '" + m_path.string() + "' >/dev/null 2>&1";
    m_mounted = std::system(command.c_str()) == 0;
  }
  ~SmallExt4() {
    if (m_mounted) ::umount2(m_path.c_str(), MNT_DETACH);
    std::error_code ignored;
    if (!m_root.empty()) std::filesystem::remove_all(m_root, ignored);
  }
  SmallExt4(const SmallExt4&) = delete;
  SmallExt4& operator=(const SmallExt4&) = delete;

  bool mounted() const { return m_mounted; }
  const std::filesystem::path& path() const { return m_path; }

  // Takes all but `blocks` free blocks with one file; whether exactly that many are left.
  bool leave_free(std::uint64_t blocks) const {
    struct statvfs info {};
    if (::statvfs(m_path.c_str(), &info) != 0 || info.f_bavail < blocks) return false;
    const int fd = ::open((m_path / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool taken = ::fallocate(fd, 0, 0, static_cast<off_t>((info.f_bavail - blocks) * info.f_frsize)) == 0;
    ::close(fd);
    return taken && ::statvfs(m_path.c_str(), &info) == 0 && info.f_bavail == blocks;
  }

 private:
  std::filesystem::path m_root;
  std::filesystem::path m_path;
  bool m_mounted = false;
};

}  // namespace orbelune::testing
