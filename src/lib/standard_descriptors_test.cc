#include "lib/standard_descriptors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace tallyvane::lib {
namespace {

std::string target(int descriptor) {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(descriptor), error).string();
}

// In a child process of its own, so that closing the test's own standard
// descriptors harms nothing. Exit code 0: each closed one is /dev/null with
// the right direction, the open ones are untouched, and a file opened after
// does not take their numbers.
int guarded_child(bool close_in, bool close_out, bool close_err) {
  const std::string out_before = target(STDOUT_FILENO);
  if (close_in) close(STDIN_FILENO);
  if (close_out) close(STDOUT_FILENO);
  if (close_err) close(STDERR_FILENO);
  open_missing_standard_descriptors();
  const bool closed[] = {close_in, close_out, close_err};
  for (int descriptor = 0; descriptor < 3; ++descriptor) {
    int flags = fcntl(descriptor, F_GETFL);
    if (flags == -1) return 10 + descriptor;
    if (closed[descriptor]) {
      if (target(descriptor) != "/dev/null") return 20 + descriptor;
      if ((flags & O_ACCMODE) != (descriptor == 0 ? O_RDONLY : O_WRONLY)) return 30 + descriptor;
    }
  }
  if (!close_out && target(STDOUT_FILENO) != out_before) return 40;
  int next = open("/proc/self/stat", O_RDONLY);
  return next > STDERR_FILENO ? 0 : 50;
}

TEST(StandardDescriptors, EachClosedOneIsOpenedOntoDevNull) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    bool in, out, err;
  };
  const Case cases[] = {{false, false, true}, {true, false, false}, {true, true, true}, {false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "closed: in " << c.in << ", out " << c.out << ", err " << c.err);
    EXPECT_EXIT(std::_Exit(guarded_child(c.in, c.out, c.err)), testing::ExitedWithCode(0), "");
  }
}

}  // namespace
}  // namespace tallyvane::lib
