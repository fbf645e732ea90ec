#pragma once

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/thread_pool.hpp>
#include <utility>

namespace tallyvane::tasks {

// The process-wide pool of worker threads on which every command runs. It is
// created on first use and lives until the process ends. Commands may block a
// worker for the length of a database statement or a download, so the pool is
// sized to keep queries flowing while several slow commands are in progress.
asio::thread_pool& worker_pool();

// Starts `task` (an asio::awaitable) on the worker pool; nobody waits for it.
template <typename Awaitable>
void spawn_detached(Awaitable&& task) {
  asio::co_spawn(worker_pool(), std::forward<Awaitable>(task), asio::detached);
}

}  // namespace tallyvane::tasks
