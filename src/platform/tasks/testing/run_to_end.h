#pragma once

#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/use_future.hpp>
#include <utility>

namespace tallyvane::tasks {

// Runs one task to its end on a private event loop on the calling thread.
// For tests and tools; the program itself never waits for a task.
template <typename T>
T run_to_end(asio::awaitable<T> task) {
  asio::io_context io;
  auto done = asio::co_spawn(io, std::move(task), asio::use_future);
  io.run();
  return done.get();
}

}  // namespace tallyvane::tasks
