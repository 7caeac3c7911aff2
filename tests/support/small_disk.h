// A small file system for the length of a test: a tmpfs of a few hundred KiB mounted at a fresh
// folder, which a test fills to see what the code does on a full disk. Mounting needs root;
// without it nothing is mounted and why_not() says so (the test then skips with that message).
#pragma once
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

class SmallDisk {
 public:
  SmallDisk(const std::string& tag, uint64_t bytes)
      : path_(std::filesystem::temp_directory_path() /
              (tag + "_disk_" + std::to_string(::getpid()))) {
    if (::geteuid() != 0) {
      why_not_ = "mounting a small file system needs root";
      return;
    }
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    std::filesystem::create_directories(path_, ec);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) != 0)
      why_not_ = std::string("mounting a tmpfs failed: ") + std::strerror(errno);
    else
      mounted_ = true;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why_not() const { return why_not_; }
  const std::filesystem::path& path() const { return path_; }

  int64_t free_bytes() const {
    struct statvfs st;
    if (::statvfs(path_.c_str(), &st) != 0) return -1;
    return int64_t(st.f_bavail) * int64_t(st.f_frsize);
  }
  // Takes room with a file of its own (outside any folder a test uses) until `left` bytes are
  // free; false when there is less than that already or the file cannot be written.
  bool leave_free(int64_t left) {
    const int64_t take = free_bytes() - left;
    if (take < 0) return false;
    const int fd = ::open((path_ / ("filler" + std::to_string(fillers_++))).c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const std::vector<char> chunk(4096, 'f');
    bool ok = true;
    for (int64_t put = 0; ok && put < take;) {
      const size_t n = size_t(std::min<int64_t>(take - put, int64_t(chunk.size())));
      const ssize_t w = ::write(fd, chunk.data(), n);
      ok = w == ssize_t(n);
      put += n;
    }
    ::close(fd);
    return ok && free_bytes() == left;
  }
  // Gives back the room the fillers took.
  void free_fillers() {
    std::error_code ec;
    for (int i = 0; i < fillers_; ++i)
      std::filesystem::remove(path_ / ("filler" + std::to_string(i)), ec);
    fillers_ = 0;
  }
  // Mounts it again read-only or writable (its files stay); false when that fails.
  bool set_read_only(bool on) {
    return mounted_ && ::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | (on ? MS_RDONLY : 0),
                               nullptr) == 0;
  }

 private:
  std::filesystem::path path_;
  std::string why_not_;
  bool mounted_ = false;
  int fillers_ = 0;
};
