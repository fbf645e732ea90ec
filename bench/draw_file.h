#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "state/database/games.h"
#include "state/database/testing/fixture.h"
#include "testing/temp_dir.h"

namespace tallyvane::bench {

// A data.db made from the schema, holding the given number of draws of each
// listed game with every column filled. Removed when the object goes.
class DrawFile {
 public:
  explicit DrawFile(std::initializer_list<std::pair<std::string_view, int>> draws) {
    database::testing::create_schema_db(path_);
    for (auto [code, count] : draws) database::testing::insert_full_draws(path_, *database::find_game(code), count);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  test_support::TempDir dir_;
  std::filesystem::path path_ = dir_ / "data.db";
};

// Opens `path` with the raw API as the program's connections are opened.
inline sqlite3* open_raw(const std::filesystem::path& path) {
  sqlite3* handle = nullptr;
  sqlite3_open_v2(path.c_str(), &handle,
                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_extended_result_codes(handle, 1);
  sqlite3_busy_timeout(handle, 5000);
  return handle;
}

}  // namespace tallyvane::bench
