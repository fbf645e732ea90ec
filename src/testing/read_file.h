#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tallyvane::test_support {

// The bytes of the file at `path`, empty when it cannot be read.
inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace tallyvane::test_support
