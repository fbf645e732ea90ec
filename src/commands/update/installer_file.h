#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "commands/update/installer_digest.h"

// The saved installer on disk: its name, its folder, its writing and its start.
namespace tallyvane::update {

// Everything after the last "/" of `url` when that is a plain file name
// (not empty, not "." or "..", no "\" or ":"), else "update.exe". The name can
// never lead out of the directory it is joined to.
std::string installer_file_name(std::string_view url);

// The folder inside `temp_directory` where this run saves installers: made
// with mkdtemp, so that only this user may enter it, on first use, and made
// anew when it has gone or is no longer such a folder of ours. Another account
// that may write to the temporary directory can then neither place nor swap a
// file beside ours. The error is the system's text.
std::expected<std::filesystem::path, std::string> private_folder(const std::filesystem::path& temp_directory);

enum class WriteStage { Create, Write };

struct WriteError {
  WriteStage stage;
  std::string message;  // the system's error text
};

// Replaces whatever is at `path` by a new file that only the owner may read,
// write and execute, and writes `bytes` into it. A symbolic link at `path` is
// replaced, never followed. A failed write leaves the partial file.
std::expected<void, WriteError> write_installer(const std::string& path, std::span<const std::uint8_t> bytes);

// An installer held open from its check to its start, so that the bytes that
// were hashed are the bytes that run, whatever happens to the path meanwhile.
class InstallerFile {
 public:
  InstallerFile(int descriptor, const InstallerDigest& digest, bool script);
  InstallerFile(InstallerFile&& other) noexcept;
  InstallerFile& operator=(InstallerFile&&) = delete;
  InstallerFile(const InstallerFile&) = delete;
  InstallerFile& operator=(const InstallerFile&) = delete;
  ~InstallerFile();

  int descriptor() const { return descriptor_; }
  // Of the bytes the file held when it was opened; nobody but its owner can
  // change them.
  const InstallerDigest& digest() const { return digest_; }
  // Begins with "#!": its interpreter reads it again, by descriptor.
  bool script() const { return script_; }

 private:
  int descriptor_;
  InstallerDigest digest_;
  bool script_;
};

enum class OpenFailure {
  Unreadable,  // the system's error: the file is missing, or could not be read
  NotOurs,     // a symbolic link, not a regular file, or one that someone else owns or may write
};

struct OpenError {
  OpenFailure failure;
  std::string message;  // the system's error text, or why the file is not ours
};

// Opens the file at `path` itself, never through a symbolic link in its
// place, checks that it is a regular file of this user that nobody else may
// write, and hashes what it holds through the descriptor.
std::expected<InstallerFile, OpenError> open_installer(const std::string& path);

// Starts the program that `installer` holds, by its descriptor, with `path`
// as its name, no arguments, our environment and working directory, and does
// not wait for it. No shell is involved; a script's own "#!" line names its
// interpreter. The error is the system's text.
std::expected<void, std::string> launch_program(const InstallerFile& installer, const std::string& path);

}  // namespace tallyvane::update
