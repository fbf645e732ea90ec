/*
 * Tests get_db_path's searching and caching and get_default_data_dir's grandparent rule.
 * SearchTree makes a working folder three levels deep and a separate executable folder, and its
 * ExecutableLookup points at a file in the latter. The search can therefore find data.db either
 * relative to the current directory or beside that executable, and each test places the file to
 * pick one.
 */
#include "commands/lottery/db_path.h"

#include <gtest/gtest.h>

#include "commands/lottery/testing/command_runner.h"
#include "state/database/testing/fixture.h"
#include "testing/temp_dir.h"

namespace tallyvane::lottery {
namespace {

using database::testing::ScopedCurrentDirectory;
using database::testing::touch;
using std::filesystem::path;
using test_support::TempDir;
using testing::run_logged;

// A current directory three levels down, so every relative candidate stays
// inside the test's folder, and an executable folder beside it.
struct SearchTree {
  TempDir root;
  path cwd = root / "a/b/c";
  path exe_dir = root / "exe";
  SearchTree() {
    std::filesystem::create_directories(cwd);
    std::filesystem::create_directories(exe_dir);
  }
  database::ExecutableLookup executable() const {
    // The path is captured by value, so the lookup does not depend on the tree's lifetime.
    return [exe = exe_dir / "kestrune"] { return std::optional<path>(exe); };
  }
};

TEST(GetDbPath, SearchesUntilFoundThenKeepsThePath) {
  SearchTree tree;
  ScopedCurrentDirectory cwd(tree.cwd);
  database::DbState state;
  const auto executable = tree.executable();

  auto [missing, quiet] = run_logged(get_db_path(state, executable));
  // A failed search neither logs nor caches anything, so the next call searches again.
  EXPECT_EQ(missing.error(), "Could not find data.db");
  EXPECT_EQ(quiet, "");

  // A file placed after a failed search is found without a restart.
  touch(tree.exe_dir / "data.db");
  auto [found, logged] = run_logged(get_db_path(state, executable));
  EXPECT_EQ(found.value(), tree.exe_dir / "data.db");
  EXPECT_EQ(logged, "Found database at: \"" + (tree.exe_dir / "data.db").string() + "\"\n");

  // From now on the cache answers, even when a better candidate appears or the
  // file goes away.
  touch(tree.cwd / "data.db");
  std::filesystem::remove(tree.exe_dir / "data.db");
  // The cached path comes back although the file is gone and a nearer candidate now exists.
  auto [cached, silent] = run_logged(get_db_path(state, executable));
  EXPECT_EQ(cached.value(), tree.exe_dir / "data.db");
  EXPECT_EQ(silent, "");
}

TEST(GetDbPath, LogsThePathInItsDebugForm) {
  SearchTree tree;
  const path odd = tree.root / "we\"ird\\dir";
  std::filesystem::create_directories(odd);
  touch(odd / "data.db");
  ScopedCurrentDirectory cwd(tree.cwd);
  database::DbState state;
  // odd is captured by reference and outlives every call that uses this lookup.
  const database::ExecutableLookup odd_executable = [&] { return std::optional<path>(odd / "kestrune"); };
  auto [found, logged] = run_logged(get_db_path(state, odd_executable));
  ASSERT_TRUE(found.has_value());
  // The debug form escapes both characters: we"ird\dir is logged as we\"ird\\dir.
  EXPECT_EQ(logged, "Found database at: \"" + tree.root.path().string() + "/we\\\"ird\\\\dir/data.db\"\n");

  touch(tree.cwd / "data.db");
  database::DbState fresh;
  const auto executable = tree.executable();
  // With fresh state and no file beside the executable, the file in the working folder is found
  // and logged in its relative form.
  EXPECT_EQ(run_logged(get_db_path(fresh, executable)).second, "Found database at: \"data.db\"\n");
}

TEST(GetDefaultDataDir, IsTheGrandparentJoinedWithData) {
  TempDir root;
  std::filesystem::create_directories(root / "work/app/bin");
  const struct {
    path cwd;
    std::string expected;
  } cases[] = {
      {root / "work/app/bin", (root / "work/data").string()},
      {root / "work/app", (root.path() / "data").string()},
      {"/tmp", "Could not determine project root"},
      {"/", "Could not determine project root"},
  };
  for (const auto& c : cases) {
    ScopedCurrentDirectory cwd(c.cwd);
    auto folder = get_default_data_dir();
    EXPECT_EQ(folder.has_value() ? *folder : folder.error(), c.expected) << c.cwd;
  }
  {
    // Directly below the root: the grandparent is the root itself.
    std::filesystem::create_directories(root / "x");
    ScopedCurrentDirectory cwd(root / "x");
    // Directly below root, the grandparent is root's own parent.
    EXPECT_EQ(get_default_data_dir().value(), (root.path().parent_path() / "data").string());
  }
}

TEST(GetDefaultDataDir, ReportsAnUnreadableCurrentDirectory) {
  TempDir root;
  std::filesystem::create_directories(root / "gone");
  ScopedCurrentDirectory cwd(root / "gone");
  std::filesystem::remove(root / "gone");
  // The working folder was deleted, so current_path fails and the system message is passed through
  // unchanged.
  EXPECT_EQ(get_default_data_dir().error(), "No such file or directory");
}

}  // namespace
}  // namespace tallyvane::lottery
