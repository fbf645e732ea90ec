/*
 * Runs the selected benchmarks and then checks the ratio goals that benchmark files register. Each
 * file's static Ratio objects are constructed before main and append to the vector that
 * ratio_goals returns. The reporter records CPU times while the console output stays as usual.
 * After the run, main looks up a median for both names of each goal and prints the ratio and
 * whether it is met.
 */
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

#include "ratio.h"

namespace tallyvane::bench {

// A function-local static is created on first use, so Ratio constructors in other files' static
// initializers can append to it whatever their initialization order.
std::vector<RatioGoal>& ratio_goals() {
  static std::vector<RatioGoal> goals;
  return goals;
}

Ratio::Ratio(std::string measured, std::string baseline, double goal) {
  ratio_goals().push_back({std::move(measured), std::move(baseline), goal});
}

namespace {

// Prints as the console reporter does and keeps the CPU time per iteration of
// every repetition; the ratio uses the median, which a busy machine disturbs
// least. CPU time includes the kernel's share (page faults, file reads).
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  // Errored runs are skipped. Each iteration run adds its CPU time per iteration under its name,
  // and a "median" aggregate (present when repetitions are requested) is stored as well. The runs
  // are then passed on, so the console output is unchanged.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Iteration) times_[run.run_name.str()].push_back(run.GetAdjustedCPUTime());
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians_[run.run_name.str()] = run.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // Prefers the library's median aggregate. Otherwise it takes the upper middle of the sorted
  // iteration times: for [1, 2, 3, 4] the index is 2, giving 3. A name with no record gives
  // nullopt.
  std::optional<double> median(const std::string& name) const {
    if (auto reported = medians_.find(name); reported != medians_.end()) return reported->second;
    auto found = times_.find(name);
    if (found == times_.end() || found->second.empty()) return std::nullopt;
    std::vector<double> sorted = found->second;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
  }

 private:
  std::map<std::string, std::vector<double>> times_;
  std::map<std::string, double> medians_;
};

}  // namespace
}  // namespace tallyvane::bench

int main(int argc, char** argv) {
  using namespace tallyvane::bench;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (const RatioGoal& goal : ratio_goals()) {
    auto measured = reporter.median(goal.measured);
    auto baseline = reporter.median(goal.baseline);
    // A goal is skipped when either name has no time (filtered out or errored) or the baseline is
    // not positive, which would divide by zero. Example: 130 µs over 100 µs gives 1.300, which is
    // met against a goal of 1.30, since equality counts.
    if (!measured || !baseline || *baseline <= 0) continue;
    const double ratio = *measured / *baseline;
    const bool met = ratio <= goal.goal;
    fmt::print("ratio {} / {} = {:.3f} (goal at most {:.2f}: {})\n", goal.measured, goal.baseline, ratio, goal.goal,
               met ? "met" : "missed");
  }
  std::fflush(stdout);
  return 0;
}
