#pragma once

// The draw-record fields that hold text, as one table in declaration order
// (which is also the order of their JSON keys). Each entry expands X(name).
// Kept as a macro table so the struct members, the JSON keys and the column
// lookups all come from this single list.

// The kl8 prizes (numbers picked _ numbers matched), in prize-list order.
// Each entry expands P(X, prize).
#define TALLYVANE_KL8_PRIZES(P, X)                                                                                    \
  P(X, 10_10)                                                                                                         \
  P(X, 10_9) P(X, 10_8) P(X, 10_7) P(X, 10_6) P(X, 10_5) P(X, 10_0) P(X, 9_9) P(X, 9_8) P(X, 9_7) P(X, 9_6) P(X, 9_5) \
      P(X, 9_4) P(X, 9_0) P(X, 8_8) P(X, 8_7) P(X, 8_6) P(X, 8_5) P(X, 8_4) P(X, 8_0) P(X, 7_7) P(X, 7_6) P(X, 7_5)   \
          P(X, 7_4) P(X, 7_0) P(X, 6_6) P(X, 6_5) P(X, 6_4) P(X, 6_3) P(X, 5_5) P(X, 5_4) P(X, 5_3) P(X, 4_4)         \
              P(X, 4_3) P(X, 4_2) P(X, 3_3) P(X, 3_2) P(X, 2_2) P(X, 1_1)

#define TALLYVANE_KL8_PRIZE_PAIR(X, prize) X(select_##prize##_count) X(select_##prize##_amount)
#define TALLYVANE_PRIZE_PAIR(X, tier) X(tier##_prize_count) X(tier##_prize_amount)

#define TALLYVANE_RECORD_TEXT_FIELDS(X)                                                                              \
  X(total_sales)                                                                                                     \
  X(prize_pool)                                                                                                      \
  X(rollover_prize_pool)                                                                                             \
  TALLYVANE_PRIZE_PAIR(X, first)                                                                                     \
  TALLYVANE_PRIZE_PAIR(X, second) TALLYVANE_PRIZE_PAIR(X, third) TALLYVANE_PRIZE_PAIR(X, fourth)                     \
      TALLYVANE_PRIZE_PAIR(X, fifth) TALLYVANE_PRIZE_PAIR(X, sixth) TALLYVANE_PRIZE_PAIR(X, seventh)                 \
          TALLYVANE_PRIZE_PAIR(X, eighth) TALLYVANE_PRIZE_PAIR(X, ninth) TALLYVANE_PRIZE_PAIR(X, add_first)          \
              TALLYVANE_PRIZE_PAIR(X, add_second) TALLYVANE_PRIZE_PAIR(X, add_third) X(additional_game_sales)        \
                  X(additional_first_prize_count) X(additional_first_prize_amount) X(base_amount)                    \
                      TALLYVANE_KL8_PRIZES(TALLYVANE_KL8_PRIZE_PAIR, X) X(zhixuan_count) X(zhixuan_amount)           \
                          X(zusan_count) X(zusan_amount) X(zuliu_count) X(zuliu_amount) X(win_count) X(single_prize) \
                              X(special_prize_count) X(special_prize_amount)
