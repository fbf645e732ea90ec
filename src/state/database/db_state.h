#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/tasks/async_rw_lock.h"

namespace tallyvane::database {

// The only state the query commands share: the data.db path, found on first
// use and then cached for the life of the process.
struct DbState {
  std::shared_ptr<tasks::AsyncRwLock<std::optional<std::filesystem::path>>> path =
      std::make_shared<tasks::AsyncRwLock<std::optional<std::filesystem::path>>>();
};

}  // namespace tallyvane::database
