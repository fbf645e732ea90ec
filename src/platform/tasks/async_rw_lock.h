/*
 * Guards a value of T for coroutines. read and write suspend the caller until the mode is free,
 * then return a guard that gives access to the value and releases the lock when destroyed. Under
 * one mutex, the lock keeps a count of readers, a writer flag, and a queue of waiters in arrival
 * order. A release admits waiters from the front of the queue while they fit. Each admitted waiter
 * is resumed by posting to its own executor, never by running it inside the releasing call.
 */
#pragma once

#include <asio/async_result.hpp>
#include <asio/awaitable.hpp>
#include <asio/post.hpp>
#include <asio/associated_executor.hpp>
#include <asio/use_awaitable.hpp>

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace tallyvane::tasks {

// A read-write lock for coroutines: waiting for it suspends the task instead of
// blocking its worker thread. Any number of readers, or one writer. Waiters are
// admitted in arrival order, so a waiting writer is not starved by new readers.
template <typename T>
class AsyncRwLock {
 public:
  class ReadGuard;
  class WriteGuard;

  // The lock owns the value; it is reached only through a guard.
  explicit AsyncRwLock(T value = T{}) : value_(std::move(value)) {}
  AsyncRwLock(const AsyncRwLock&) = delete;
  AsyncRwLock& operator=(const AsyncRwLock&) = delete;

  asio::awaitable<ReadGuard> read() {
    co_await acquire(Mode::Read);
    co_return ReadGuard(this);
  }

  asio::awaitable<WriteGuard> write() {
    co_await acquire(Mode::Write);
    co_return WriteGuard(this);
  }

  class ReadGuard {
   public:
    // The moved-from guard keeps a null lock, so only the last owner releases the lock.
    ReadGuard(ReadGuard&& other) noexcept : lock_(std::exchange(other.lock_, nullptr)) {}
    ReadGuard& operator=(ReadGuard&&) = delete;
    ~ReadGuard() {
      if (lock_) lock_->release(Mode::Read);
    }
    // Readers get const access only, since other readers may hold the lock at the same time.
    const T& operator*() const { return lock_->value_; }
    const T* operator->() const { return &lock_->value_; }

   private:
    friend class AsyncRwLock;
    explicit ReadGuard(AsyncRwLock* lock) : lock_(lock) {}
    AsyncRwLock* lock_;
  };

  class WriteGuard {
   public:
    WriteGuard(WriteGuard&& other) noexcept : lock_(std::exchange(other.lock_, nullptr)) {}
    WriteGuard& operator=(WriteGuard&&) = delete;
    ~WriteGuard() {
      if (lock_) lock_->release(Mode::Write);
    }
    T& operator*() const { return lock_->value_; }
    T* operator->() const { return &lock_->value_; }

   private:
    friend class AsyncRwLock;
    explicit WriteGuard(AsyncRwLock* lock) : lock_(lock) {}
    AsyncRwLock* lock_;
  };

 private:
  enum class Mode { Read, Write };
  struct Waiter {
    Mode mode;
    std::function<void()> resume;
  };

  auto acquire(Mode mode) {
    return asio::async_initiate<decltype(asio::use_awaitable), void()>(
        [this, mode](auto handler) {
          // The handler is move-only, so it is moved into a shared_ptr, which makes the resume
          // closure copyable for std::function.
          auto shared = std::make_shared<decltype(handler)>(std::move(handler));
          auto resume = [shared] {
            auto executor = asio::get_associated_executor(*shared);
            // Posting resumes the coroutine on its own executor, even when the lock is taken at
            // once.
            asio::post(executor, [shared] { (*shared)(); });
          };
          std::unique_lock guard(mutex_);
          // The fast path is taken only when nobody waits: a reader that arrives while a writer
          // waits queues behind it even though readers hold the lock.
          if (waiters_.empty() && can_enter(mode)) {
            enter(mode);
            // The mutex is dropped before resuming, since resume only posts work and needs no lock
            // state.
            guard.unlock();
            resume();
            return;
          }
          waiters_.push_back(Waiter{mode, std::move(resume)});
        },
        asio::use_awaitable);
  }

  bool can_enter(Mode mode) const {
    return mode == Mode::Read ? !writer_ : (!writer_ && readers_ == 0);
  }

  void enter(Mode mode) {
    if (mode == Mode::Read)
      ++readers_;
    else
      writer_ = true;
  }

  void release(Mode mode) {
    std::deque<std::function<void()>> ready;
    {
      std::lock_guard guard(mutex_);
      if (mode == Mode::Read)
        --readers_;
      else
        writer_ = false;
      // Admits from the front while each waiter fits. Example: readers hold the lock and the queue
      // is W, R; when the last reader leaves, W is admitted and R stays behind it.
      while (!waiters_.empty() && can_enter(waiters_.front().mode)) {
        enter(waiters_.front().mode);
        ready.push_back(std::move(waiters_.front().resume));
        waiters_.pop_front();
      }
    }
    // Resumes run after the mutex is released, so a resumed task that takes or releases the lock
    // cannot deadlock on it.
    for (auto& resume : ready) resume();
  }

  std::mutex mutex_;
  std::size_t readers_ = 0;
  bool writer_ = false;
  std::deque<Waiter> waiters_;
  T value_;
};

}  // namespace tallyvane::tasks
