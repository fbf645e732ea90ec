#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

// The saved installer on disk: its name, its writing and its start.
namespace tallyvane::update {

// Everything after the last "/" of `url` when that is a plain file name
// (not empty, not "." or "..", no "\" or ":"), else "update.exe". The name can
// never lead out of the directory it is joined to.
std::string installer_file_name(std::string_view url);

enum class WriteStage { Create, Write };

struct WriteError {
  WriteStage stage;
  std::string message;  // the system's error text
};

// Replaces whatever is at `path` by a new file that only the owner may read,
// write and execute, and writes `bytes` into it. A symbolic link at `path` is
// replaced, never followed. A failed write leaves the partial file.
std::expected<void, WriteError> write_installer(const std::string& path, std::span<const std::uint8_t> bytes);

// Starts the program file at `path` with no arguments, our environment and
// working directory, and does not wait for it. The error is the system's text.
std::expected<void, std::string> launch_program(const std::string& path);

}  // namespace tallyvane::update
