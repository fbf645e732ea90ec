#pragma once

#include <string>
#include <vector>

// A speed goal stated as a ratio: the mean real time of `measured` over that
// of `baseline`, both run in the same program. Declare one at namespace scope
// beside the benchmarks; the shared main prints it after the run.
namespace tallyvane::bench {

struct Ratio {
  Ratio(std::string measured, std::string baseline, double goal);
};

struct RatioGoal {
  std::string measured;
  std::string baseline;
  double goal;
};

std::vector<RatioGoal>& ratio_goals();

}  // namespace tallyvane::bench
