#include "state/database/games.h"

#include <fmt/format.h>

#include <array>
#include <initializer_list>

#include "state/database/records.h"

namespace tallyvane::database {

namespace {

#define TALLYVANE_PRIZE_TEXT(X, prize) #prize,
constexpr std::string_view kKl8Prizes[] = {TALLYVANE_KL8_PRIZES(TALLYVANE_PRIZE_TEXT, _)};
#undef TALLYVANE_PRIZE_TEXT

constexpr std::string_view kTiers[] = {"first", "second",  "third",  "fourth", "fifth",
                                       "sixth", "seventh", "eighth", "ninth"};

// The record field's key for a generated column name, so every column name
// points at storage that lives as long as the program.
std::string_view field_key(const std::string& name) { return text_field_key(*find_text_field(name)); }

class Columns {
 public:
  explicit Columns(std::initializer_list<std::string_view> names) : names_(names) {}

  // The count and amount pairs of the first `tiers` tiers, with `prefix`.
  Columns& prize_pairs(std::string_view prefix, std::size_t tiers) {
    for (std::size_t i = 0; i < tiers; ++i) {
      names_.push_back(field_key(fmt::format("{}{}_prize_count", prefix, kTiers[i])));
      names_.push_back(field_key(fmt::format("{}{}_prize_amount", prefix, kTiers[i])));
    }
    return *this;
  }
  Columns& kl8_prizes() {
    for (std::string_view prize : kKl8Prizes) {
      names_.push_back(field_key(fmt::format("select_{}_count", prize)));
      names_.push_back(field_key(fmt::format("select_{}_amount", prize)));
    }
    return *this;
  }
  Columns& then(std::initializer_list<std::string_view> names) {
    names_.insert(names_.end(), names);
    return *this;
  }
  std::vector<std::string_view> done() { return std::move(names_); }

 private:
  std::vector<std::string_view> names_;
};

std::vector<Game> build_games() {
  std::vector<Game> all;
  all.push_back({"ssq", "双色球",
                 Columns({"period", "draw_date", "numbers", "red_balls", "blue_ball", "total_sales", "prize_pool"})
                     .prize_pairs("", 6)
                     .done()});
  all.push_back(
      {"dlt", "大乐透",
       Columns({"period", "draw_date", "numbers", "front_balls", "back_balls", "total_sales", "rollover_prize_pool"})
           .prize_pairs("", 9)
           .prize_pairs("add_", 3)
           .then({"additional_game_sales", "additional_first_prize_count", "additional_first_prize_amount"})
           .done()});
  all.push_back({"fc3d", "福彩3D",
                 Columns({"period", "draw_date", "numbers", "total_sales", "prize_pool", "zhixuan_count",
                          "zhixuan_amount", "zusan_count", "zusan_amount", "zuliu_count", "zuliu_amount"})
                     .done()});
  all.push_back({"p3", "排列三",
                 Columns({"period", "draw_date", "numbers", "total_sales", "zhixuan_count", "zhixuan_amount",
                          "zusan_count", "zusan_amount", "zuliu_count", "zuliu_amount"})
                     .done()});
  all.push_back(
      {"p5", "排列五", Columns({"period", "draw_date", "numbers", "total_sales", "win_count", "single_prize"}).done()});
  all.push_back({"qxc", "七星彩",
                 Columns({"period", "draw_date", "numbers", "total_sales", "rollover_prize_pool", "special_prize_count",
                          "special_prize_amount"})
                     .prize_pairs("", 5)
                     .done()});
  all.push_back(
      {"kl8", "快乐8", Columns({"period", "draw_date", "numbers", "total_sales", "base_amount"}).kl8_prizes().done()});
  return all;
}

}  // namespace

std::span<const Game> games() {
  static const std::vector<Game> all = build_games();
  return all;
}

const Game* find_game(std::string_view code) {
  for (const Game& game : games()) {
    if (game.code == code) return &game;
  }
  return nullptr;
}

std::string page_select(const Game& game, SortOrder order) {
  return fmt::format("SELECT {} FROM {} ORDER BY period {} LIMIT ? OFFSET ?", fmt::join(game.columns, ", "), game.code,
                     order == SortOrder::Descending ? "DESC" : "ASC");
}

}  // namespace tallyvane::database
