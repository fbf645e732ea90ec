// Runs the built veskit in a fresh folder whose parent holds the fixture
// data.db, and compares everything it writes and its exit status.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The p3 table puts no UNIQUE constraint on period, so a fixture can hold a draw twice. Because
// records_count has INTEGER affinity, a numeric value is stored as an integer, while a word such
// as 'many' stays TEXT.
constexpr const char* kSchema =
    "CREATE TABLE p3 (period TEXT, draw_date TEXT, numbers TEXT, total_sales TEXT, zhixuan_count TEXT,"
    " zhixuan_amount TEXT, zusan_count TEXT, zusan_amount TEXT, zuliu_count TEXT, zuliu_amount TEXT,"
    " updated_at TEXT);"
    "CREATE TABLE sync_status (lottery_type TEXT UNIQUE, last_sync TEXT, records_count INTEGER, status TEXT);";

// These are the two lines run_report writes before it opens the database, so every case's stdout
// begins with them, failures included.
constexpr const char* kOpening = "Testing P3 data update fix...\n\nChecking database before update...\n";
// A newline, 60 '=' characters and a newline, matching kRuleWidth and the "\n{}\n" format in the
// report.
constexpr const char* kRule = "\n============================================================\n";
// This text is copied literally from the report, so any change to the report's closing explanation
// makes the cases that print it fail.
constexpr const char* kExplanation =
    "\nThe cause: P3 data parsing in the desktop application requires at least 12 fields,\n"
    "but the code was checking for >= 17 fields.\n"
    "\nThe fix has been applied:\n"
    "  Changed: if record.len() >= 17 {\n"
    "  To:      if record.len() >= 12 {\n"
    "\nTo test the fix, you need to:\n"
    "1. Start the desktop application (kestrune)\n"
    "2. Manually trigger data update from the UI\n"
    "3. Or wait for automatic update check\n";

// What sits at root_/data.db before the run: a fixture database, nothing, a zero-byte file or a
// directory.
enum class Parent { Database, NoDatabase, EmptyFile, Folder };

// One scenario, holding its fixture recipe and the exact stdout, stderr and exit status veskit
// must produce.
struct Case {
  const char* name;
  Parent parent;
  // Periods may repeat, which gives the duplicate-draw case.
  std::vector<const char*> periods;  // One p3 row each.
  // Appended as raw SQL, so it can add sync_status rows or drop a table.
  const char* extra_sql;             // Run after the schema and the rows.
  std::string out;
  std::string err;
  int status;
};

// gtest calls this to show a parameter, so failure messages name the case instead of dumping its
// bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// An ASSERT here returns only from this helper, which is why write_fixture's caller wraps it in
// ASSERT_NO_FATAL_FAILURE.
void exec_sql(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << message;
}

// Builds one script of the schema, one INSERT per period with the same draw data, and then
// extra_sql, and runs it in a single sqlite3_exec. Columns not named in the INSERT stay NULL.
void write_fixture(const fs::path& file, const Case& c) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  std::string sql = kSchema;
  for (const char* period : c.periods) {
    sql += "INSERT INTO p3 (period, draw_date, numbers, updated_at) VALUES ('";
    sql += period;
    sql += "', '2026-02-20', '[3,1,4]', CURRENT_TIMESTAMP);";
  }
  sql += c.extra_sql;
  exec_sql(db, sql);
  sqlite3_close(db);
}

// The file is read in binary so bytes compare exactly. A file that cannot be opened reads as an
// empty string.
std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// status stays -1 unless the child exited normally, so a crash or a failed fork never matches a
// case's expected status.
struct Outcome {
  std::string out;
  std::string err;
  int status = -1;
};

// Runs veskit with `folder` as its working directory.
Outcome run_veskit(const fs::path& folder) {
  // The capture files sit next to data.db in the parent folder, not in veskit's working folder.
  const fs::path out_file = folder.parent_path() / "stdout.txt";
  const fs::path err_file = folder.parent_path() / "stderr.txt";
  // The child opens both files before chdir, so relative paths still resolve from the test's own
  // directory.
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Exit code 127 marks a failed setup in the child, which no case expects.
    if (out < 0 || err < 0 || chdir(folder.c_str()) != 0) _exit(127);
    // Points veskit's stdout and stderr at the capture files.
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    // The program gets argv[0] "veskit" and no arguments. The cast gives the variadic list a real
    // null pointer as its end.
    execl(VESKIT_PROGRAM, "veskit", static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit leaves the test process's atexit handlers and stdio
    // buffers untouched in the child.
    _exit(127);
  }
  Outcome run;
  int wait_status = 0;
  // The status is read only after the child is reaped, so the files are complete when they are
  // read below.
  if (pid > 0 && waitpid(pid, &wait_status, 0) == pid && WIFEXITED(wait_status)) {
    run.status = WEXITSTATUS(wait_status);
  }
  run.out = read_file(out_file);
  run.err = read_file(err_file);
  return run;
}

// Each test gets a fresh temporary root with a work subfolder. With work as the cwd, veskit's
// ../data.db resolves to root_/data.db.
class VeskitTest : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override { fs::create_directories(root_ / "work"); }
  tallyvane::test_support::TempDir dir_;
  // dir_ is declared before root_, so it is built first and its path is ready here.
  fs::path root_ = dir_.path();
};

// The test sets up the parent as the case asks, runs veskit, compares all three outputs, and then
// checks that the run left data.db exactly as it was.
TEST_P(VeskitTest, PrintsTheReport) {
  const Case& c = GetParam();
  const fs::path database = root_ / "data.db";
  std::optional<std::string> stored;
  if (c.parent == Parent::Database) {
    ASSERT_NO_FATAL_FAILURE(write_fixture(database, c));
    // A byte snapshot taken before the run, used afterwards to show that veskit never writes to
    // the database.
    stored = read_file(database);
  } else if (c.parent == Parent::EmptyFile) {
    // Leaves a zero-byte file, which SQLite opens as a database with no tables.
    std::ofstream(database).flush();
  } else if (c.parent == Parent::Folder) {
    // A directory in place of the database makes the open fail.
    fs::create_directory(database);
  }

  const Outcome run = run_veskit(root_ / "work");

  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(run.status, c.status);
  switch (c.parent) {
    case Parent::Database:
      EXPECT_EQ(read_file(database), *stored) << "the file must stay unchanged";
      break;
    case Parent::NoDatabase:
      // A file here would mean the open created the database it was asked only to read.
      EXPECT_FALSE(fs::exists(database)) << "no file is left behind";
      break;
    case Parent::EmptyFile:
      EXPECT_EQ(fs::file_size(database), 0u);
      break;
    case Parent::Folder:
      EXPECT_TRUE(fs::is_directory(database));
      break;
  }
}

// A records_count of 5 that matches the five p3 rows in period_twice, the duplicate included.
constexpr const char* kSynced5 = "INSERT INTO sync_status VALUES ('p3', '2026-12-15 20:30:00', 5, 'completed');";

// Example: missing_periods stores three rows, one of them outside the four listed periods. Two of
// the four are then found and two are NOT FOUND, so missing is 2 and the explanation follows with
// status 0. In the failure cases, every line written before the error stays on stdout, stderr
// holds a single "Error: " line, and the status is 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, VeskitTest,
    testing::Values(
        Case{"all_present",
             Parent::Database,
             {"2026044", "2026045", "2026046", "2026047", "2026048"},
             "INSERT INTO sync_status VALUES ('ssq', '2026-12-14 08:00:00', 9, 'completed');"
             "INSERT INTO sync_status VALUES ('p3', '2026-12-15 20:30:00', 5, 'completed');",
             std::string(kOpening) +
                 "P3 records in database: 5\n"
                 "✓ Period 2026045: FOUND\n✓ Period 2026046: FOUND\n✓ Period 2026047: FOUND\n"
                 "✓ Period 2026048: FOUND\n"
                 "\nP3 sync status:\n  Last sync: 2026-12-15 20:30:00\n  Record count: 5\n  Actual count: 5\n"
                 "✓ Record count matches\n" +
                 kRule +
                 "Analysis:\n1. P3 has 5 records, expected 7523\n2. Missing 0 out of 4 latest records\n"
                 "3. Last sync was at: 2026-12-15 20:30:00\n"
                 "\n✓ All P3 records are present!\n",
             "",
             0},
        Case{"missing_periods",
             Parent::Database,
             {"2026045", "2026046", "2026049"},
             "INSERT INTO sync_status VALUES ('p3', '2026-12-15 20:30:00', 3, 'completed');",
             std::string(kOpening) +
                 "P3 records in database: 3\n"
                 "✓ Period 2026045: FOUND\n✓ Period 2026046: FOUND\n✗ Period 2026047: NOT FOUND\n"
                 "✗ Period 2026048: NOT FOUND\n"
                 "\nP3 sync status:\n  Last sync: 2026-12-15 20:30:00\n  Record count: 3\n  Actual count: 3\n"
                 "✓ Record count matches\n" +
                 kRule +
                 "Analysis:\n1. P3 has 3 records, expected 7523\n2. Missing 2 out of 4 latest records\n"
                 "3. Last sync was at: 2026-12-15 20:30:00\n" +
                 kExplanation,
             "",
             0},
        Case{"count_mismatch",
             Parent::Database,
             {"2026045", "2026046", "2026047", "2026048"},
             "INSERT INTO sync_status VALUES ('p3', '2026-12-15 20:30:00', 7523, 'completed');",
             std::string(kOpening) +
                 "P3 records in database: 4\n"
                 "✓ Period 2026045: FOUND\n✓ Period 2026046: FOUND\n✓ Period 2026047: FOUND\n"
                 "✓ Period 2026048: FOUND\n"
                 "\nP3 sync status:\n  Last sync: 2026-12-15 20:30:00\n  Record count: 7523\n  Actual count: 4\n"
                 "✗ Record count mismatch! Expected 7523, got 4\n" +
                 kRule +
                 "Analysis:\n1. P3 has 4 records, expected 7523\n2. Missing 0 out of 4 latest records\n"
                 "3. Last sync was at: 2026-12-15 20:30:00\n"
                 "\n✓ All P3 records are present!\n",
             "",
             0},
        // A table without a unique period can hold a draw twice; it still counts as found.
        Case{"period_twice",
             Parent::Database,
             {"2026045", "2026046", "2026046", "2026047", "2026048"},
             kSynced5,
             std::string(kOpening) +
                 "P3 records in database: 5\n"
                 "✓ Period 2026045: FOUND\n✓ Period 2026046: FOUND\n✓ Period 2026047: FOUND\n"
                 "✓ Period 2026048: FOUND\n"
                 "\nP3 sync status:\n  Last sync: 2026-12-15 20:30:00\n  Record count: 5\n  Actual count: 5\n"
                 "✓ Record count matches\n" +
                 kRule +
                 "Analysis:\n1. P3 has 5 records, expected 7523\n2. Missing 0 out of 4 latest records\n"
                 "3. Last sync was at: 2026-12-15 20:30:00\n"
                 "\n✓ All P3 records are present!\n",
             "",
             0},
        Case{"no_sync_row",
             Parent::Database,
             {"2026045"},
             "INSERT INTO sync_status VALUES ('ssq', '2026-12-14 08:00:00', 9, 'completed');",
             std::string(kOpening) +
                 "P3 records in database: 1\n"
                 "✓ Period 2026045: FOUND\n✗ Period 2026046: NOT FOUND\n✗ Period 2026047: NOT FOUND\n"
                 "✗ Period 2026048: NOT FOUND\n",
             "Error: QueryReturnedNoRows { code: 101 (no more rows available), extended_code: 101, "
             "message: \"query returned no rows\" }\n",
             1},
        Case{"null_last_sync",
             Parent::Database,
             {},
             "INSERT INTO sync_status VALUES ('p3', NULL, 0, 'completed');",
             std::string(kOpening) +
                 "P3 records in database: 0\n"
                 "✗ Period 2026045: NOT FOUND\n✗ Period 2026046: NOT FOUND\n✗ Period 2026047: NOT FOUND\n"
                 "✗ Period 2026048: NOT FOUND\n",
             "Error: InvalidColumnType { code: 20 (datatype mismatch), extended_code: 20, "
             "message: \"column 0 (last_sync) holds Null\" }\n",
             1},
        Case{"text_records_count",
             Parent::Database,
             {},
             "INSERT INTO sync_status VALUES ('p3', '2026-12-15 20:30:00', 'many', 'completed');",
             std::string(kOpening) +
                 "P3 records in database: 0\n"
                 "✗ Period 2026045: NOT FOUND\n✗ Period 2026046: NOT FOUND\n✗ Period 2026047: NOT FOUND\n"
                 "✗ Period 2026048: NOT FOUND\n",
             "Error: InvalidColumnType { code: 20 (datatype mismatch), extended_code: 20, "
             "message: \"column 1 (records_count) holds Text\" }\n",
             1},
        Case{"no_sync_table",
             Parent::Database,
             {"2026048"},
             "DROP TABLE sync_status;",
             std::string(kOpening) +
                 "P3 records in database: 1\n"
                 "✗ Period 2026045: NOT FOUND\n✗ Period 2026046: NOT FOUND\n✗ Period 2026047: NOT FOUND\n"
                 "✓ Period 2026048: FOUND\n",
             "Error: SqliteFailure { code: 1 (SQL logic error), extended_code: 1, "
             "message: \"no such table: sync_status\" }\n",
             1},
        Case{"no_database",
             Parent::NoDatabase,
             {},
             "",
             kOpening,
             "Error: \"Failed to open database: unable to open database file\"\n",
             1},
        // An empty file opens, and has no tables at all.
        Case{"empty_file",
             Parent::EmptyFile,
             {},
             "",
             kOpening,
             "Error: SqliteFailure { code: 1 (SQL logic error), extended_code: 1, "
             "message: \"no such table: p3\" }\n",
             1},
        Case{"database_is_a_folder",
             Parent::Folder,
             {},
             "",
             kOpening,
             "Error: \"Failed to open database: unable to open database file\"\n",
             1}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
