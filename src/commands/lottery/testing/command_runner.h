#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/tasks/testing/run_to_end.h"

namespace tallyvane::lottery::testing {

using tasks::run_to_end;

// Runs one task and gives back what it wrote to standard error.
template <typename T>
std::pair<T, std::string> run_logged(asio::awaitable<T> task) {
  ::testing::internal::CaptureStderr();
  T result = run_to_end(std::move(task));
  return {std::move(result), ::testing::internal::GetCapturedStderr()};
}

}  // namespace tallyvane::lottery::testing
