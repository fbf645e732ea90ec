#include "platform/log/log.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

namespace tallyvane::logging {

void write(std::string_view text) noexcept {
  if (text.empty()) return;
  const int saved_errno = errno;
  // A standard error whose reader has gone away would end the process with
  // SIGPIPE. The signal is held back on this thread for the one write, and
  // taken off again when this write raised it.
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigset_t previous_mask;
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous_mask);
  sigset_t pending;
  sigpending(&pending);
  const bool was_pending = sigismember(&pending, SIGPIPE) == 1;

  const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());

  if (written < 0 && errno == EPIPE && !was_pending) {
    const timespec no_wait{};
    sigtimedwait(&pipe_signal, nullptr, &no_wait);
  }
  pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);
  errno = saved_errno;
}

}  // namespace tallyvane::logging
