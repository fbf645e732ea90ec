/*
 * Resolves the data.db path once per DbState. get_db_path reads the cache under read access; on a
 * miss it runs find_database_path with no lock held, logs the result and stores it under write
 * access. get_default_data_dir derives a data folder from the current directory's grandparent.
 */
#include "commands/lottery/db_path.h"

#include <fmt/format.h>

#include <cstdio>
#include <optional>
#include <system_error>

#include "platform/log/log.h"
#include "state/database/utf8.h"

namespace tallyvane::lottery {

namespace {

constexpr auto kFoundDatabase = "Found database at: {:?}\n";
constexpr auto kNoProjectRoot = "Could not determine project root";

std::optional<std::filesystem::path> parent_of(const std::filesystem::path& folder) {
  // parent_path of "/" is "/" again, so this check is what stops the climb: for "/tmp" the parent
  // is "/", and "/" then has none.
  if (!folder.has_relative_path()) return std::nullopt;  // the root has no parent
  return folder.parent_path();
}

}  // namespace

asio::awaitable<std::expected<std::filesystem::path, std::string>> get_db_path(database::DbState& state) {
  // A named object, not a temporary: g++ 12 destroys the temporaries of a
  // co_await full-expression twice.
  static const database::ExecutableLookup running_executable = database::current_executable_path;
  co_return co_await get_db_path(state, running_executable);
}

asio::awaitable<std::expected<std::filesystem::path, std::string>> get_db_path(
    database::DbState& state, const database::ExecutableLookup& executable) {
  {
    // The braces end the read access before the search and the write below begin.
    auto cached = co_await state.path->read();
    if (cached->has_value()) co_return **cached;
  }
  auto found = database::find_database_path(executable);
  if (!found) co_return std::unexpected(std::move(found).error());
  // {:?} prints the path in its debug form, quoted and with quotes and backslashes escaped.
  logging::print(kFoundDatabase, found->string());
  {
    // Two calls that both miss both search, and the later write replaces the earlier one.
    auto cache = co_await state.path->write();
    *cache = *found;
  }
  co_return *found;
}

std::expected<std::string, std::string> get_default_data_dir() {
  std::error_code error;
  const auto current = std::filesystem::current_path(error);
  if (error) return std::unexpected(error.message());
  auto parent = parent_of(current);
  auto grandparent = parent ? parent_of(*parent) : std::nullopt;
  if (!grandparent) return std::unexpected(std::string(kNoProjectRoot));
  // The grandparent of /home/u/app/bin is /home/u, giving /home/u/data.
  return database::utf8_lossy((*grandparent / "data").native());
}

}  // namespace tallyvane::lottery
