#pragma once

#include <cstdio>
#include <string>

// The one way the tests run a shell command and read what it prints.
namespace tallyvane::test_support {

// Everything `command` (run by /bin/sh) writes on its standard output, read
// until it ends; empty when it could not be started.
inline std::string command_output(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, got);
  ::pclose(pipe);
  return output;
}

}  // namespace tallyvane::test_support
