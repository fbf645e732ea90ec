#include "commands/update/installer_file.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

extern char** environ;

namespace tallyvane::update {

namespace {

constexpr std::string_view kFallbackName = "update.exe";
constexpr mode_t kOwnerOnlyExecutable = S_IRWXU;

std::string system_error_text(int error) { return std::system_category().message(error); }

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now and tells whether the kernel reported a late write error.
  int close() {
    int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

// Posix spawn attributes owned for one start.
class SpawnAttributes {
 public:
  SpawnAttributes() { posix_spawnattr_init(&attributes_); }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  posix_spawnattr_t* get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

}  // namespace

std::string installer_file_name(std::string_view url) {
  std::size_t slash = url.rfind('/');
  std::string_view name = slash == std::string_view::npos ? url : url.substr(slash + 1);
  bool plain = !name.empty() && name != "." && name != ".." && name.find('\\') == std::string_view::npos &&
               name.find(':') == std::string_view::npos;
  return std::string(plain ? name : kFallbackName);
}

std::expected<void, WriteError> write_installer(const std::string& path, std::span<const std::uint8_t> bytes) {
  // A fresh file, so that nobody else's file, permissions or link at this
  // name in a shared temporary directory carries over.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT)
    return std::unexpected(WriteError{WriteStage::Create, system_error_text(errno)});
  FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kOwnerOnlyExecutable));
  if (file.get() < 0 || ::fchmod(file.get(), kOwnerOnlyExecutable) != 0)
    return std::unexpected(WriteError{WriteStage::Create, system_error_text(errno)});

  while (!bytes.empty()) {
    ssize_t written = ::write(file.get(), bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return std::unexpected(WriteError{WriteStage::Write, system_error_text(errno)});
    bytes = bytes.subspan(std::size_t(written));
  }
  if (file.close() != 0) return std::unexpected(WriteError{WriteStage::Write, system_error_text(errno)});
  return {};
}

std::expected<void, std::string> launch_program(const std::string& path) {
  // The installer starts with no signal blocked and the default action for a
  // broken pipe, whatever mask the calling thread and the program carry.
  SpawnAttributes attributes;
  sigset_t no_signals;
  sigemptyset(&no_signals);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(attributes.get(), &no_signals);
  posix_spawnattr_setsigdefault(attributes.get(), &defaults);
  posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::string program = path;
  char* argv[] = {program.data(), nullptr};
  pid_t pid = 0;
  int error = posix_spawn(&pid, path.c_str(), nullptr, attributes.get(), argv, environ);
  if (error != 0) return std::unexpected(system_error_text(error));

  // Nobody waits for the installer; this only collects its exit status so
  // that it leaves no zombie behind.
  try {
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
  } catch (const std::system_error&) {
  }
  return {};
}

}  // namespace tallyvane::update
