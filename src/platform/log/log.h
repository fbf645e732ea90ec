#pragma once

#include <fmt/format.h>

#include <string_view>
#include <utility>

// The program's diagnostic lines on standard error. They tell what happened
// and are never part of the work: a line that cannot be written (a full disk,
// a pipe nobody reads any more) is lost, and nothing else is. Every diagnostic
// line of kestrune goes through here.
namespace tallyvane::logging {

// Writes `text` to standard error with one write. A failed or short write
// loses the text: no retry, no report. Never throws, never ends the process
// with SIGPIPE, and leaves errno as it was.
void write(std::string_view text) noexcept;

// `format` filled in with `args`, written as `write` does. A text that cannot
// be built (memory running out) is lost the same way.
template <typename... Args>
void print(fmt::format_string<Args...> format, Args&&... args) noexcept {
  try {
    write(fmt::format(format, std::forward<Args>(args)...));
  } catch (...) {
    // A diagnostic line is not worth failing the work it describes.
  }
}

}  // namespace tallyvane::logging
