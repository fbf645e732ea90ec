#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

// Test-only: points standard error somewhere else for the life of the object.
namespace tallyvane::logging::testing {

// Where a test points standard error. Each stands for a place a desktop
// session may leave it: a log file, a log file on a full disk, a pipe whose
// reader has gone away.
enum class StandardError { File, FullDisk, ClosedPipe };

class ScopedStandardError {
 public:
  // `file` is where StandardError::File writes; the other kinds ignore it.
  ScopedStandardError(StandardError kind, const std::string& file = {}) : saved_(dup(STDERR_FILENO)) {
    if (saved_ < 0) throw std::runtime_error("dup of standard error failed");
    int target = -1;
    switch (kind) {
      case StandardError::File:
        target = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
        break;
      case StandardError::FullDisk:
        target = open("/dev/full", O_WRONLY | O_CLOEXEC);
        break;
      case StandardError::ClosedPipe: {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) == 0) {
          close(ends[0]);
          target = ends[1];
        }
        break;
      }
    }
    if (target < 0 || dup2(target, STDERR_FILENO) < 0) throw std::runtime_error("cannot point standard error");
    close(target);
  }
  ~ScopedStandardError() {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  ScopedStandardError(const ScopedStandardError&) = delete;
  ScopedStandardError& operator=(const ScopedStandardError&) = delete;

 private:
  int saved_;
};

inline const char* name(StandardError kind) {
  switch (kind) {
    case StandardError::File:
      return "a log file";
    case StandardError::FullDisk:
      return "/dev/full";
    case StandardError::ClosedPipe:
      return "a pipe without a reader";
  }
  return "";
}

}  // namespace tallyvane::logging::testing
