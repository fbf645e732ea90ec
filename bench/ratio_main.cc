#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdio>
#include <map>

#include "ratio.h"

namespace tallyvane::bench {

std::vector<RatioGoal>& ratio_goals() {
  static std::vector<RatioGoal> goals;
  return goals;
}

Ratio::Ratio(std::string measured, std::string baseline, double goal) {
  ratio_goals().push_back({std::move(measured), std::move(baseline), goal});
}

namespace {

// Prints as the console reporter does and keeps each run's time per iteration.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        times_[run.benchmark_name()] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  const std::map<std::string, double>& times() const { return times_; }

 private:
  std::map<std::string, double> times_;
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
    const auto& times = reporter.times();
    auto measured = times.find(goal.measured);
    auto baseline = times.find(goal.baseline);
    if (measured == times.end() || baseline == times.end() || baseline->second <= 0) continue;
    const double ratio = measured->second / baseline->second;
    const bool met = ratio <= goal.goal;
    fmt::print("ratio {} / {} = {:.3f} (goal at most {:.2f}: {})\n", goal.measured, goal.baseline, ratio, goal.goal,
               met ? "met" : "missed");
  }
  std::fflush(stdout);
  return 0;
}
