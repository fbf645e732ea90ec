#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// The games the synchronisation downloads, in processing order, and the shape
// of one downloaded line.
namespace tallyvane::data_update {

struct LotterySource {
  std::string_view code;       // the game's table, its sync_status key
  std::string_view name;       // display name for the log
  std::string_view file_name;  // result file on the draw-result server
  unsigned number_count;       // drawn numbers per draw
};

inline constexpr std::array<LotterySource, 7> LOTTERY_SOURCES{{
    {"ssq", "双色球", "ssq_asc.txt", 7},
    {"dlt", "大乐透", "dlt_asc.txt", 7},
    {"fc3d", "福彩3D", "3d_asc.txt", 3},
    {"p3", "排列三", "pl3_asc.txt", 3},
    {"p5", "排列五", "pl5_asc.txt", 5},
    {"qxc", "七星彩", "7xc_asc.txt", 7},
    {"kl8", "快乐8", "kl82_asc.txt", 20},
}};

// The draw-result server: scheme and host, no path, no trailing slash.
extern const std::string_view DRAW_RESULT_BASE_URL;

// The fields of one result line in order, at least 3, none empty: period,
// draw date, then the numbers and the game's further figures.
using ResultLine = std::vector<std::string>;

}  // namespace tallyvane::data_update
