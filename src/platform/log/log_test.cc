/*
 * Checks that log lines reach standard error whole and in order. A line that standard error cannot
 * take, on a full device or a pipe with no reader, must be dropped without throwing, without
 * changing errno, and without leaving SIGPIPE pending or its mask changed.
 */
#include "platform/log/log.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <string>

#include "platform/log/testing/standard_error.h"
#include "testing/read_file.h"
#include "testing/temp_dir.h"

namespace tallyvane::logging {
namespace {

using test_support::read_file;
using testing::ScopedStandardError;
using testing::StandardError;

// A SIGPIPE left pending would be delivered once the mask is restored, so the test looks for one.
bool sigpipe_pending() {
  sigset_t pending;
  sigpending(&pending);
  return sigismember(&pending, SIGPIPE) == 1;
}

TEST(Log, WritesEachLineWholeAndInOrder) {
  test_support::TempDir folder;
  const auto file = folder / "stderr.log";
  {
    ScopedStandardError redirected(StandardError::File, file.string());
    print("Loading lottery types from database...\n");
    print("Loaded {} lottery types\n", 7);
    // A 100000-byte line must still arrive as one unbroken run between its neighbours.
    print("{}\n", std::string(100000, 'x'));
    write("Found database at: \"data.db\"\n");
  }
  EXPECT_EQ(read_file(file), "Loading lottery types from database...\nLoaded 7 lottery types\n" +
                                 std::string(100000, 'x') + "\nFound database at: \"data.db\"\n");
}

TEST(Log, ALineThatCannotBeWrittenIsLostAndNothingElse) {
  for (StandardError kind : {StandardError::FullDisk, StandardError::ClosedPipe}) {
    SCOPED_TRACE(testing::name(kind));
    sigset_t mask_before, mask_after;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask_before);
    {
      ScopedStandardError redirected(kind);
      // The process survives a reader that has gone away (SIGPIPE would end
      // it), nothing throws, and the caller's errno is kept for it.
      errno = EINTR;
      print("Loaded {} records, total: {}\n", 10, 10);
      EXPECT_EQ(errno, EINTR);
      write("[DataUpdate] Data update completed. Total records updated: 0\n");
      EXPECT_EQ(errno, EINTR);
    }
    EXPECT_FALSE(sigpipe_pending());
    pthread_sigmask(SIG_SETMASK, nullptr, &mask_after);
    // write blocks SIGPIPE for its own write only, so the mask must come back exactly as it was.
    EXPECT_EQ(sigismember(&mask_after, SIGPIPE), sigismember(&mask_before, SIGPIPE));
  }
}

}  // namespace
}  // namespace tallyvane::logging
