#pragma once

// Test support: key pairs and signatures made by Debian's minisign tool, so
// that the checks are exercised against files the real signer writes.

#include <fcntl.h>
#include <sodium.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/read_file.h"
#include "testing/temp_dir.h"

extern char** environ;

namespace tallyvane::signature::fixture {

// Runs a program with no input; its standard output goes to `output` when given.
inline void run_tool(std::vector<std::string> args, const std::string& output = "/dev/null") {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(args[0] + " failed");
}

using test_support::read_file;

inline std::string base64(std::string_view text) {
  std::string encoded(sodium_base64_encoded_len(text.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(encoded.data(), encoded.size(), reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  encoded.pop_back();  // the terminating NUL
  return encoded;
}

// The key id that minisign writes at the end of a public key's comment line,
// in 16 digits (the tool pads it with blanks rather than zeros).
inline std::string comment_key_id(const std::string& file_text) {
  std::string comment = file_text.substr(0, file_text.find('\n'));
  std::string id = comment.substr(comment.find_last_of(' ') + 1);
  return std::string(16 - std::min<std::size_t>(16, id.size()), '0') + id;
}

// A fresh password-less key pair in a directory of its own.
class MinisignKeys {
 public:
  MinisignKeys() {
    run_tool({"minisign", "-G", "-W", "-p", (dir() / "key.pub").string(), "-s", (dir() / "key.sec").string()});
  }

  const std::filesystem::path& dir() const { return dir_.path(); }
  std::filesystem::path secret_key_path() const { return dir() / "key.sec"; }
  std::string public_key_file() const { return read_file(dir() / "key.pub"); }
  // The form in which the update key is configured.
  std::string public_key_setting() const { return base64(public_key_file()); }

  enum class Format { Prehashed, Legacy };

  // The text of the ".minisig" file for `bytes`.
  std::string sign(std::string_view bytes, Format format = Format::Prehashed) const {
    std::filesystem::path file = dir() / "payload";
    std::filesystem::path signature = dir() / "payload.minisig";
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
    std::vector<std::string> args{"minisign", "-S",
                                  "-s",       secret_key_path().string(),
                                  "-m",       file.string(),
                                  "-x",       signature.string(),
                                  "-t",       "release under test"};
    if (format == Format::Legacy) args.push_back("-l");
    run_tool(std::move(args));
    return read_file(signature);
  }

 private:
  test_support::TempDir dir_;
};

}  // namespace tallyvane::signature::fixture
