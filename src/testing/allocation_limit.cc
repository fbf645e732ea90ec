#include "testing/allocation_limit.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace tallyvane::test_support {

namespace {

constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);

// Constant-initialised, so that allocations made before main (and on threads
// that start before any limit) read them safely.
std::atomic<std::size_t> all_threads_limit{kNoLimit};
thread_local std::size_t calling_thread_limit = kNoLimit;

void* allocate(std::size_t size) {
  if (size >= calling_thread_limit || size >= all_threads_limit.load(std::memory_order_relaxed)) {
    throw std::bad_alloc();
  }
  for (;;) {
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void* allocate_or_null(std::size_t size) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

AllocationLimit::AllocationLimit(std::size_t bytes, LimitedThreads threads) : threads_(threads) {
  if (threads_ == LimitedThreads::Calling) {
    calling_thread_limit = bytes;
  } else {
    all_threads_limit.store(bytes, std::memory_order_relaxed);
  }
}

AllocationLimit::~AllocationLimit() {
  if (threads_ == LimitedThreads::Calling) {
    calling_thread_limit = kNoLimit;
  } else {
    all_threads_limit.store(kNoLimit, std::memory_order_relaxed);
  }
}

}  // namespace tallyvane::test_support

// Every unaligned form is replaced, so that no block of the runtime's own
// operator new reaches this free, nor one of malloc the runtime's delete:
// AddressSanitizer reports either as a mismatch.
void* operator new(std::size_t size) { return tallyvane::test_support::allocate(size); }
void* operator new[](std::size_t size) { return tallyvane::test_support::allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return tallyvane::test_support::allocate_or_null(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return tallyvane::test_support::allocate_or_null(size);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
