#include "platform/tasks/async_rw_lock.h"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/steady_timer.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_future.hpp>
#include <atomic>
#include <chrono>
#include <vector>

namespace tallyvane::tasks {
namespace {

using namespace std::chrono_literals;

TEST(AsyncRwLock, ReadersShareAndWritersExclude) {
  asio::thread_pool pool(4);
  AsyncRwLock<int> lock(0);

  // Each of two readers holds the lock until the other has had it too, so a
  // lock that shares them always shows both inside at once. One that does
  // not leaves the first alone until the deadline, which only ends the wait.
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  std::atomic<int> holding = 0;
  std::atomic<int> entered = 0;
  std::atomic<int> most_holding = 0;
  auto sharing_reader = [&]() -> asio::awaitable<void> {
    auto guard = co_await lock.read();
    int now = ++holding;
    int seen = most_holding.load();
    while (now > seen && !most_holding.compare_exchange_weak(seen, now)) {
    }
    ++entered;
    asio::steady_timer timer(co_await asio::this_coro::executor);
    while (entered < 2 && std::chrono::steady_clock::now() < deadline) {
      timer.expires_after(1ms);
      co_await timer.async_wait(asio::use_awaitable);
    }
    --holding;
  };
  auto first = asio::co_spawn(pool, sharing_reader(), asio::use_future);
  auto second = asio::co_spawn(pool, sharing_reader(), asio::use_future);
  first.get();
  second.get();
  EXPECT_EQ(most_holding.load(), 2);

  // Readers and writers mixed: no reader may be inside while a writer is.
  std::atomic<int> inside_readers = 0;
  std::atomic<bool> overlap = false;
  auto reader = [&]() -> asio::awaitable<void> {
    auto guard = co_await lock.read();
    ++inside_readers;
    asio::steady_timer timer(co_await asio::this_coro::executor, 20ms);
    co_await timer.async_wait(asio::use_awaitable);
    --inside_readers;
  };
  auto writer = [&]() -> asio::awaitable<void> {
    auto guard = co_await lock.write();
    if (inside_readers != 0) overlap = true;
    ++*guard;
    asio::steady_timer timer(co_await asio::this_coro::executor, 5ms);
    co_await timer.async_wait(asio::use_awaitable);
    if (inside_readers != 0) overlap = true;
  };

  std::vector<std::future<void>> done;
  for (int i = 0; i < 4; ++i) done.push_back(asio::co_spawn(pool, reader(), asio::use_future));
  for (int i = 0; i < 3; ++i) done.push_back(asio::co_spawn(pool, writer(), asio::use_future));
  for (int i = 0; i < 4; ++i) done.push_back(asio::co_spawn(pool, reader(), asio::use_future));
  for (auto& f : done) f.get();

  EXPECT_FALSE(overlap);
  auto read_value = [&]() -> asio::awaitable<int> { co_return *co_await lock.read(); };
  EXPECT_EQ(asio::co_spawn(pool, read_value(), asio::use_future).get(), 3);
}

TEST(AsyncRwLock, WaitingDoesNotHoldTheWorkerThread) {
  // One worker thread: a writer waiting for a reader must let that reader's
  // task run to its end on the same thread.
  asio::thread_pool pool(1);
  AsyncRwLock<int> lock(0);
  auto held_reader = [&]() -> asio::awaitable<void> {
    auto guard = co_await lock.read();
    asio::steady_timer timer(co_await asio::this_coro::executor, 20ms);
    co_await timer.async_wait(asio::use_awaitable);
  };
  auto writer = [&]() -> asio::awaitable<int> {
    auto guard = co_await lock.write();
    co_return ++*guard;
  };
  auto first = asio::co_spawn(pool, held_reader(), asio::use_future);
  auto second = asio::co_spawn(pool, writer(), asio::use_future);
  ASSERT_EQ(second.wait_for(60s), std::future_status::ready);
  EXPECT_EQ(second.get(), 1);
  first.get();
}

}  // namespace
}  // namespace tallyvane::tasks
