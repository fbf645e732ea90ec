#pragma once

#include <fcntl.h>
#include <fmt/format.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

// Test-only: a real file system with little space, for the faults of a full
// disk.
namespace tallyvane::data_update::testing {

// A tmpfs of a given size mounted on a new folder. The calling thread first
// moves into a mount namespace of its own, so the mount is seen only by that
// thread and by the threads and processes it starts afterwards, and nothing
// stays mounted when the process ends, however it ends. Unmounted when the
// value goes away.
class SmallDisk {
 public:
  // The reason in words when this machine does not let the test mount one
  // (no privilege to make a mount namespace); such a test skips.
  static std::expected<std::unique_ptr<SmallDisk>, std::string> mount(size_t bytes) {
    if (auto entered = enter_own_mount_namespace(); !entered) return std::unexpected(entered.error());
    std::string pattern = (std::filesystem::temp_directory_path() / "tallyvane-small-disk-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return std::unexpected(fmt::format("mkdtemp: {}", std::strerror(errno)));
    std::string options = fmt::format("size={}", bytes);
    if (::mount("tmpfs", pattern.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
      std::string reason = fmt::format("mount tmpfs: {}", std::strerror(errno));
      ::rmdir(pattern.c_str());
      return std::unexpected(reason);
    }
    return std::unique_ptr<SmallDisk>(new SmallDisk(pattern));
  }

  ~SmallDisk() {
    ::umount2(path_.c_str(), MNT_DETACH);
    ::rmdir(path_.c_str());
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  explicit SmallDisk(std::filesystem::path path) : path_(std::move(path)) {}

  static bool write_file(const char* path, const std::string& text) {
    int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written;
  }

  static std::expected<void, std::string> enter_own_mount_namespace() {
    if (::unshare(CLONE_NEWNS) != 0) {
      // Without the privilege, a user namespace may still grant it; the
      // caller's ids are mapped so that files can be made.
      uid_t uid = ::geteuid();
      gid_t gid = ::getegid();
      if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return std::unexpected(fmt::format("no mount namespace of its own: {}", std::strerror(errno)));
      if (!write_file("/proc/self/setgroups", "deny") ||
          !write_file("/proc/self/uid_map", fmt::format("{} {} 1", uid, uid)) ||
          !write_file("/proc/self/gid_map", fmt::format("{} {} 1", gid, gid)))
        return std::unexpected(std::string("cannot map the ids into a user namespace"));
    }
    // Mounts made here must not reach the namespace that was left.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return std::unexpected(fmt::format("make / private: {}", std::strerror(errno)));
    return {};
  }

  std::filesystem::path path_;
};

}  // namespace tallyvane::data_update::testing
