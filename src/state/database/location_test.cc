/*
 * Checks the search order for data.db. database_candidates is given a lookup with a fixed answer
 * or one that counts its calls. find_database_path runs inside a temporary tree whose current
 * directory sits three levels down, so each relative candidate resolves inside the tree. Each case
 * builds a fresh tree, creates the listed entries, switches the current directory for the case's
 * scope and compares the answered path.
 */
#include "state/database/location.h"

#include <gtest/gtest.h>

#include <vector>

#include "state/database/testing/fixture.h"
#include "testing/temp_dir.h"

namespace tallyvane::database {
namespace {

using std::filesystem::path;
using test_support::TempDir;
using testing::ScopedCurrentDirectory;
using testing::touch;

// Wraps a fixed answer in an ExecutableLookup, so a test picks the executable's folder, or none,
// without depending on the running binary.
ExecutableLookup fixed_executable(std::optional<path> exe) {
  return [exe] { return exe; };
}

TEST(DatabaseCandidates, FourRelativeThenTwoBesideTheExecutable) {
  EXPECT_EQ(database_candidates(fixed_executable(path("/opt/tv/bin/kestrune"))),
            (std::vector<path>{"data.db", "../data.db", "../../data.db", "_up_/data.db", "/opt/tv/bin/data.db",
                               "/opt/tv/bin/_up_/data.db"}));
  // With no executable, with the root "/", or with an empty path, has_relative_path is false, so
  // the last two candidates fall back to the bare names and repeat two of the relative ones.
  for (const auto& exe : {std::optional<path>(), std::optional<path>("/"), std::optional<path>("")}) {
    EXPECT_EQ(database_candidates(fixed_executable(exe)),
              (std::vector<path>{"data.db", "../data.db", "../../data.db", "_up_/data.db", "data.db", "_up_/data.db"}));
  }
}

TEST(DatabaseCandidates, AsksForTheExecutableOncePerCandidate) {
  int asked = 0;
  database_candidates([&asked]() -> std::optional<path> {
    ++asked;
    return path("/x/kestrune");
  });
  // Two, because kExecutableNames has two entries and the lookup is called once for each of them;
  // the four relative names never call it.
  EXPECT_EQ(asked, 2);
}

TEST(DatabaseCandidates, UsesTheRunningExecutable) {
  auto exe = current_executable_path();
  ASSERT_TRUE(exe.has_value());
  // Index 4 is the first executable-based candidate, right after the four relative names; the
  // ASSERT stops the test if /proc/self/exe cannot be read.
  EXPECT_EQ(database_candidates()[4], exe->parent_path() / "data.db");
}

// A current directory three levels down, so that every relative candidate
// stays inside the test's own folder.
struct SearchTree {
  TempDir root;
  // From a/b/c, "../../data.db" resolves to root/a/data.db, which is still inside the temporary
  // tree.
  path cwd = root / "a/b/c";
  path exe_dir = root / "exe";
  SearchTree() {
    std::filesystem::create_directories(cwd / "_up_");
    std::filesystem::create_directories(exe_dir / "_up_");
  }
};

TEST(FindDatabasePath, TakesTheFirstCandidateThatExists) {
  const struct {
    const char* name;
    std::vector<std::string> present;  // relative to the tree's root
    std::string expected;              // a path as answered; "" when none exists
  } cases[] = {
      {"nothing anywhere", {}, ""},
      {"current folder wins over the executable's", {"a/b/c/data.db", "exe/data.db"}, "data.db"},
      {"parent", {"a/b/data.db", "a/data.db"}, "../data.db"},
      {"grandparent", {"a/data.db", "a/b/c/_up_/data.db"}, "../../data.db"},
      {"_up_ below the current folder", {"a/b/c/_up_/data.db", "exe/data.db"}, "_up_/data.db"},
      {"beside the executable", {"exe/data.db", "exe/_up_/data.db"}, "EXE/data.db"},
      {"only _up_ beside the executable", {"exe/_up_/data.db"}, "EXE/_up_/data.db"},
      {"a folder named data.db counts", {"a/b/c/data.db/"}, "data.db"},
  };
  for (const auto& c : cases) {
    SearchTree tree;
    for (const std::string& entry : c.present) {
      // A trailing slash means the entry is made as a folder; stat succeeds on a folder, so a
      // directory named data.db is found like a file.
      if (entry.ends_with('/')) {
        std::filesystem::create_directories(tree.root / entry);
      } else {
        touch(tree.root / entry);
      }
    }
    ScopedCurrentDirectory cwd(tree.cwd);
    // With the executable placed in exe_dir, the last two candidates become exe_dir/data.db and
    // exe_dir/_up_/data.db.
    auto found = find_database_path(fixed_executable(tree.exe_dir / "kestrune"));
    if (c.expected.empty()) {
      ASSERT_FALSE(found.has_value()) << c.name;
      EXPECT_EQ(found.error(), "Could not find data.db");
    } else {
      std::string expected = c.expected;
      // "EXE" stands for the tree's executable folder, which is only known once the tree exists;
      // for example "EXE/data.db" becomes exe_dir followed by "/data.db".
      if (expected.starts_with("EXE")) expected.replace(0, 3, tree.exe_dir.string());
      ASSERT_TRUE(found.has_value()) << c.name;
      EXPECT_EQ(*found, path(expected)) << c.name;
    }
  }
}

TEST(FindDatabasePath, FollowsLinksAndSkipsDanglingOnes) {
  SearchTree tree;
  touch(tree.root / "real.db");
  // The link at data.db points at nothing, so stat fails on it and the search moves on; ../data.db
  // leads to a real file and is answered in its relative form.
  std::filesystem::create_symlink(tree.root / "missing.db", tree.cwd / "data.db");
  std::filesystem::create_symlink(tree.root / "real.db", tree.cwd / "../data.db");
  ScopedCurrentDirectory cwd(tree.cwd);
  // The lookup answers nullopt, but the search stops at the second relative name and never reaches
  // the executable candidates.
  EXPECT_EQ(find_database_path(fixed_executable(std::nullopt)).value(), path("../data.db"));
}

}  // namespace
}  // namespace tallyvane::database
