#pragma once

// Test support: runs one command task on the worker pool and waits for its answer.

#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>
#include <utility>

#include "platform/tasks/runtime.h"

namespace tallyvane::update {

template <typename T>
T run_task(asio::awaitable<T> task) {
  return asio::co_spawn(tasks::worker_pool(), std::move(task), asio::use_future).get();
}

}  // namespace tallyvane::update
