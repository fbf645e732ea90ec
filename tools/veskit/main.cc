// veskit: a console report on the p3 draws in ../data.db.

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>

#include "report.h"

int main() {
  auto report = veskit::run_report(stdout);
  std::fflush(stdout);
  if (!report) {
    // A failed write to standard error changes nothing: the exit status already says it.
    std::fputs(fmt::format("Error: {}\n", report.error()).c_str(), stderr);
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
