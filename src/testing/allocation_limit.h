#pragma once

#include <cstddef>

// Test-only: running out of memory on demand, for the paths that must survive
// it. A test binary that links this replaces the global operator new and
// delete of all its code with ones over malloc and free; while no limit is
// set they only pass through. The aligned forms are left to the runtime.
namespace tallyvane::test_support {

enum class LimitedThreads {
  // Only the thread that sets the limit; allocations of other threads go on.
  Calling,
  All,
};

// While it lives, every operator new of `bytes` or more on the given threads
// throws std::bad_alloc, as a request the system cannot grant does. Limits
// do not nest: at most one on all threads and one per thread at a time.
class AllocationLimit {
 public:
  AllocationLimit(std::size_t bytes, LimitedThreads threads);
  ~AllocationLimit();
  AllocationLimit(const AllocationLimit&) = delete;
  AllocationLimit& operator=(const AllocationLimit&) = delete;

 private:
  LimitedThreads threads_;
};

}  // namespace tallyvane::test_support
