#include "commands/update/installer_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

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
  // Hands the descriptor over to a new owner.
  void release() { fd_ = -1; }
  // Closes now and tells whether the kernel reported a late write error.
  int close() {
    int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

constexpr std::string_view kFolderPattern = "kestrune-update-XXXXXX";
constexpr std::size_t kReadChunk = 64 * 1024;
constexpr std::string_view kScriptMark = "#!";
constexpr std::string_view kNotRegularMessage = "not a regular file";
constexpr std::string_view kNotOwnMessage = "owned by another user";
constexpr std::string_view kWritableMessage = "writable by other users";

bool is_private_folder(const std::filesystem::path& folder) {
  struct stat info {};
  return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
         (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// Runs in the child between fork and exec, so only async-signal-safe calls.
// The signal state matches a posix_spawn start: handlers and the broken-pipe
// action back to their defaults, nothing blocked.
[[noreturn]] void start_in_child(int descriptor, bool keep_open, char* const argv[], int report) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    struct sigaction current {};
    if (::sigaction(signal_number, nullptr, &current) != 0) continue;
    if (signal_number == SIGPIPE || (current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN))
      ::sigaction(signal_number, &default_action, nullptr);
  }
  // A script's interpreter opens the file again as /dev/fd/N, so the
  // descriptor must outlive the exec.
  int error = 0;
  if (keep_open && ::fcntl(descriptor, F_SETFD, 0) != 0) error = errno;
  if (error == 0) {
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::fexecve(descriptor, argv, environ);
    error = errno;
  }
  ssize_t reported = ::write(report, &error, sizeof error);
  (void)reported;
  ::_exit(127);
}

// The interpreter of a script finds it as /dev/fd/N; without that the start
// would seem to succeed and nothing would run.
std::expected<void, std::string> check_reopenable(int descriptor) {
  std::string link = "/dev/fd/" + std::to_string(descriptor);
  struct stat by_link {};
  struct stat by_descriptor {};
  if (::stat(link.c_str(), &by_link) != 0 || ::fstat(descriptor, &by_descriptor) != 0)
    return std::unexpected(system_error_text(errno));
  if (by_link.st_dev != by_descriptor.st_dev || by_link.st_ino != by_descriptor.st_ino)
    return std::unexpected(system_error_text(ENOENT));
  return {};
}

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

std::expected<std::filesystem::path, std::string> private_folder(const std::filesystem::path& temp_directory) {
  static std::mutex mutex;
  static std::map<std::filesystem::path, std::filesystem::path> folders;
  std::lock_guard lock(mutex);
  auto found = folders.find(temp_directory);
  if (found != folders.end() && is_private_folder(found->second)) return found->second;
  std::string pattern = (temp_directory / kFolderPattern).string();
  if (::mkdtemp(pattern.data()) == nullptr) return std::unexpected(system_error_text(errno));
  return folders.insert_or_assign(temp_directory, std::filesystem::path(pattern)).first->second;
}

InstallerFile::InstallerFile(int descriptor, const InstallerDigest& digest, bool script)
    : descriptor_(descriptor), digest_(digest), script_(script) {}

InstallerFile::InstallerFile(InstallerFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), digest_(other.digest_), script_(other.script_) {}

InstallerFile::~InstallerFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

std::expected<InstallerFile, OpenError> open_installer(const std::string& path) {
  // Not blocking, so that a named pipe in the file's place cannot hold the
  // call until someone writes to it; it is refused below like any other
  // file that is not a regular one.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0 && errno == ELOOP)
    return std::unexpected(OpenError{OpenFailure::NotOurs, system_error_text(ELOOP)});
  if (file.get() < 0) return std::unexpected(OpenError{OpenFailure::Unreadable, system_error_text(errno)});
  struct stat info {};
  if (::fstat(file.get(), &info) != 0)
    return std::unexpected(OpenError{OpenFailure::Unreadable, system_error_text(errno)});
  if (!S_ISREG(info.st_mode)) return std::unexpected(OpenError{OpenFailure::NotOurs, std::string(kNotRegularMessage)});
  if (info.st_uid != ::geteuid()) return std::unexpected(OpenError{OpenFailure::NotOurs, std::string(kNotOwnMessage)});
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    return std::unexpected(OpenError{OpenFailure::NotOurs, std::string(kWritableMessage)});

  InstallerHash hash;
  std::vector<std::uint8_t> buffer(kReadChunk);
  std::string head;
  while (true) {
    ssize_t got = ::read(file.get(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected(OpenError{OpenFailure::Unreadable, system_error_text(errno)});
    if (got == 0) break;
    std::span<const std::uint8_t> piece(buffer.data(), std::size_t(got));
    if (head.size() < kScriptMark.size())
      head.append(reinterpret_cast<const char*>(piece.data()),
                  std::min(piece.size(), kScriptMark.size() - head.size()));
    hash.add(piece);
  }
  int descriptor = file.get();
  InstallerFile opened(descriptor, hash.finish(), head == kScriptMark);
  file.release();
  return opened;
}

std::expected<void, std::string> launch_program(const InstallerFile& installer, const std::string& path) {
  if (installer.script())
    if (auto reopenable = check_reopenable(installer.descriptor()); !reopenable) return reopenable;

  // The child tells through this pipe why its exec failed; a successful exec
  // closes the pipe without a word.
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return std::unexpected(system_error_text(errno));
  FileDescriptor report_in(ends[0]);
  FileDescriptor report_out(ends[1]);
  std::string program = path;
  char* argv[] = {program.data(), nullptr};

  // No signal handler of ours may run in the child before its exec.
  sigset_t all;
  sigfillset(&all);
  sigset_t previous;
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  pid_t pid = ::fork();
  if (pid == 0) start_in_child(installer.descriptor(), installer.script(), argv, report_out.get());
  int fork_error = errno;
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (pid < 0) return std::unexpected(system_error_text(fork_error));
  report_out.close();

  int child_error = 0;
  ssize_t got = 0;
  do {
    got = ::read(report_in.get(), &child_error, sizeof child_error);
  } while (got < 0 && errno == EINTR);
  if (got == sizeof child_error) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return std::unexpected(system_error_text(child_error));
  }

  // Nobody waits for the installer; this only collects its exit status so
  // that it leaves no zombie behind.
  try {
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
  } catch (const std::system_error&) {
  }
  return {};
}

}  // namespace tallyvane::update
