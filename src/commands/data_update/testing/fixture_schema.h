#pragma once

#include <fstream>
#include <sstream>
#include <string>

// The tables of data.db as db/schema.sql lays them out, for tests and
// benchmarks that build their own file.
namespace tallyvane::data_update::testing {

inline std::string fixture_schema_sql() {
  std::ifstream file(TALLYVANE_SCHEMA_SQL);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace tallyvane::data_update::testing
