#pragma once

// Test support: small file helpers for saved installers.

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/signature/testing/minisign_fixture.h"

namespace tallyvane::update {

inline std::string read_text(const std::filesystem::path& path) { return signature::fixture::read_file(path); }

// The started installer runs on its own; this waits until it has left its
// mark, for at most a minute.
inline bool wait_for_file(const std::filesystem::path& path) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    if (std::filesystem::exists(path) && !read_text(path).empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace tallyvane::update
