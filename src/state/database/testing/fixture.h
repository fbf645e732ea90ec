#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "state/database/games.h"

// Small real databases for tests, built on disk in a fresh folder.
namespace tallyvane::database::testing {

// Makes `folder` the current directory for the object's lifetime.
class ScopedCurrentDirectory {
 public:
  explicit ScopedCurrentDirectory(const std::filesystem::path& folder);
  ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
  ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;
  ~ScopedCurrentDirectory();

 private:
  std::filesystem::path previous_;
};

// The text of db/schema.sql and the path of scripts/prepare-db.
std::string schema_sql();
std::filesystem::path prepare_db_script();

// Runs `sql` (any number of statements) on the file at `path`, creating it;
// a failure fails the running test.
void exec(const std::filesystem::path& path, std::string_view sql);

// The first column of every row of `sql`, as text ("NULL" for NULL).
std::vector<std::string> column_values(const std::filesystem::path& path, std::string_view sql);

// Whether `sql` runs without an error.
bool succeeds(const std::filesystem::path& path, std::string_view sql);

// A data.db made from the repository's schema.
void create_schema_db(const std::filesystem::path& path);

// The game's table with its columns declared without types, so a test can
// store any kind of value in any column.
void create_untyped_game_table(const std::filesystem::path& path, const Game& game);

// Appends `count` draws with every column of `game` filled: periods
// 0000001 upwards, numbers lists of the game's length, texts of digits.
void insert_full_draws(const std::filesystem::path& path, const Game& game, int count);

// Creates an empty regular file.
void touch(const std::filesystem::path& path);

}  // namespace tallyvane::database::testing
