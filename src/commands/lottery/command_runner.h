#pragma once

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/use_future.hpp>
#include <string>
#include <utility>

namespace tallyvane::lottery::testing {

// Runs one task to its end on a private event loop.
template <typename T>
T run(asio::awaitable<T> task) {
  asio::io_context io;
  auto done = asio::co_spawn(io, std::move(task), asio::use_future);
  io.run();
  return done.get();
}

// Runs one task and gives back what it wrote to standard error.
template <typename T>
std::pair<T, std::string> run_logged(asio::awaitable<T> task) {
  ::testing::internal::CaptureStderr();
  T result = run(std::move(task));
  return {std::move(result), ::testing::internal::GetCapturedStderr()};
}

}  // namespace tallyvane::lottery::testing
