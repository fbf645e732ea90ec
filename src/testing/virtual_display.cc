#include "testing/virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace tallyvane::test_support {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTries = 3;
// Xvfb is ready within a second or two even on a loaded machine; a try that
// takes a minute has met a stuck server and gives way to the next try.
constexpr auto kStartDeadline = std::chrono::seconds(60);
// Xvfb ends at once on SIGTERM; only a server that is stuck gets SIGKILL.
constexpr auto kEndDeadline = std::chrono::seconds(30);
// The end of the server's output that an error text quotes.
constexpr std::size_t kOutputTail = 2000;

std::string error_text(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Ends `pid` and waits until it has ended; returns its wait status.
int end_server(pid_t pid) {
  ::kill(pid, SIGTERM);
  const auto deadline = Clock::now() + kEndDeadline;
  int status = 0;
  while (Clock::now() < deadline) {
    const pid_t got = ::waitpid(pid, &status, WNOHANG);
    if (got == pid || (got < 0 && errno != EINTR)) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

std::string describe(int status) {
  if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

std::string read_back(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t got;
  while ((got = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(text.size()))) > 0)
    text.append(buffer, static_cast<std::size_t>(got));
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  if (text.size() > kOutputTail) text = "..." + text.substr(text.size() - kOutputTail);
  return text.empty() ? "(none)" : text;
}

// Owns a descriptor for the length of one try.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

struct Server {
  pid_t pid;
  std::string name;
};

std::expected<Server, std::string> try_start(const std::string& server) {
  // The server writes into a file with no name, which only this try reads
  // back when the start fails.
  char log_path[] = "/tmp/tallyvane-virtual-display-XXXXXX";
  Descriptor log{::mkostemp(log_path, O_CLOEXEC)};
  if (log.fd < 0) return std::unexpected(error_text("cannot make a file for the server's output"));
  ::unlink(log_path);
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return std::unexpected(error_text("pipe failed"));
  Descriptor number_in{ends[0]}, number_out{ends[1]};

  // Everything the child needs is made before fork: it may only make
  // async-signal-safe calls.
  char displayfd[16];
  std::snprintf(displayfd, sizeof displayfd, "%d", number_out.fd);
  // -noreset: by default an X server resets when its last client leaves and
  // drops every client still in its connection setup, so a program that
  // connects while a short-lived client (a window search, a screenshot) goes
  // was turned away ("cannot open the display").
  const char* const argv[] = {server.c_str(), "-displayfd", displayfd, "-screen",  "0",
                              "1600x1000x24", "-nolisten",  "tcp",     "-noreset", static_cast<char*>(nullptr)};
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) return std::unexpected(error_text("fork failed"));
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(127);
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, STDIN_FILENO);
    ::dup2(log.fd, STDOUT_FILENO);
    ::dup2(log.fd, STDERR_FILENO);
    ::fcntl(number_out.fd, F_SETFD, 0);
    ::execvp(argv[0], const_cast<char* const*>(argv));
    static constexpr char kNotRun[] = "the server could not be run\n";
    [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, kNotRun, sizeof kNotRun - 1);
    ::_exit(127);
  }
  ::close(number_out.fd);
  number_out.fd = -1;

  // The number, and the line break after it, come once the server accepts
  // connections; the end of the pipe, when it ended first.
  std::string number;
  bool timed_out = false;
  const auto deadline = Clock::now() + kStartDeadline;
  while (number.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      timed_out = true;
      break;
    }
    pollfd watched{.fd = number_in.fd, .events = POLLIN, .revents = 0};
    const int ready = ::poll(&watched, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;  // the deadline is checked above
    char buffer[16];
    const ssize_t got = ::read(number_in.fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    number.append(buffer, static_cast<std::size_t>(got));
  }
  if (auto end = number.find('\n');
      end != std::string::npos && end > 0 && number.find_first_not_of("0123456789") == end)
    return Server{pid, ":" + number.substr(0, end)};

  const int status = end_server(pid);
  std::string what = timed_out ? "accepted no connections within " + std::to_string(kStartDeadline.count()) + " s"
                               : "ended before it accepted connections";
  return std::unexpected(what + " (" + describe(status) + "); its output: " + read_back(log.fd));
}

}  // namespace

std::expected<VirtualDisplay, std::string> VirtualDisplay::start(const std::string& server) {
  std::string tries;
  for (int attempt = 1; attempt <= kTries; ++attempt) {
    auto started = try_start(server);
    if (started) return VirtualDisplay(started->pid, std::move(started->name));
    tries += "\ntry " + std::to_string(attempt) + ": " + started.error();
  }
  return std::unexpected(server + " did not start in " + std::to_string(kTries) + " tries:" + tries);
}

VirtualDisplay::VirtualDisplay(VirtualDisplay&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), name_(std::move(other.name_)) {}

VirtualDisplay::~VirtualDisplay() {
  if (pid_ > 0) end_server(pid_);
}

}  // namespace tallyvane::test_support
