#include "platform/tasks/runtime.h"

#include <algorithm>
#include <thread>

namespace tallyvane::tasks {

asio::thread_pool& worker_pool() {
  // Two synchronisation runs and two installer downloads may each hold a
  // worker inside a blocking transfer; eight threads leave room for queries.
  static asio::thread_pool pool(std::max(8u, std::thread::hardware_concurrency()));
  return pool;
}

}  // namespace tallyvane::tasks
