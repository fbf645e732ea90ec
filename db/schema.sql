-- The draw-history file data.db. Neither program creates or changes a table:
-- scripts/prepare-db builds a new data.db from this file where none exists.
--
-- Every game table is named by its game code. `period` is the key that a
-- stored draw is replaced by; all other columns accept NULL, because a short
-- result line stores only period, draw_date, numbers and updated_at. Text
-- columns are declared TEXT so that what is written as text stays text. The
-- drawn-number columns hold compact JSON arrays such as [3,15,22].

-- 双色球
CREATE TABLE ssq (
  period TEXT NOT NULL PRIMARY KEY,
  draw_date TEXT,
  numbers TEXT,
  red_balls TEXT,
  blue_ball INTEGER CHECK (blue_ball IS NULL OR (typeof(blue_ball) = 'integer' AND blue_ball BETWEEN 0 AND 4294967295)),
  total_sales TEXT,
  prize_pool TEXT,
  first_prize_count TEXT,
  first_prize_amount TEXT,
  second_prize_count TEXT,
  second_prize_amount TEXT,
  third_prize_count TEXT,
  third_prize_amount TEXT,
  fourth_prize_count TEXT,
  fourth_prize_amount TEXT,
  fifth_prize_count TEXT,
  fifth_prize_amount TEXT,
  sixth_prize_count TEXT,
  sixth_prize_amount TEXT,
  updated_at TEXT DEFAULT CURRENT_TIMESTAMP
);

-- 大乐透
CREATE TABLE dlt (
  period TEXT NOT NULL PRIMARY KEY,
  draw_date TEXT,
  numbers TEXT,
  front_balls TEXT,
  back_balls TEXT,
  total_sales TEXT,
  rollover_prize_pool TEXT,
  first_prize_count TEXT,
  first_prize_amount TEXT,
  second_prize_count TEXT,
  second_prize_amount TEXT,
  third_prize_count TEXT,
  third_prize_amount TEXT,
  fourth_prize_count TEXT,
  fourth_prize_amount TEXT,
  fifth_prize_count TEXT,
  fifth_prize_amount TEXT,
  sixth_prize_count TEXT,
  sixth_prize_amount TEXT,
  seventh_prize_count TEXT,
  seventh_prize_amount TEXT,
  eighth_prize_count TEXT,
  eighth_prize_amount TEXT,
  ninth_prize_count TEXT,
  ninth_prize_amount TEXT,
  add_first_prize_count TEXT,
  add_first_prize_amount TEXT,
  add_second_prize_count TEXT,
  add_second_prize_amount TEXT,
  add_third_prize_count TEXT,
  add_third_prize_amount TEXT,
  additional_game_sales TEXT,
  additional_first_prize_count TEXT,
  additional_first_prize_amount TEXT,
  updated_at TEXT DEFAULT CURRENT_TIMESTAMP
);

-- 福彩3D
CREATE TABLE fc3d (
  period TEXT NOT NULL PRIMARY KEY,
  draw_date TEXT,
  numbers TEXT,
  total_sales TEXT,
  prize_pool TEXT,
  zhixuan_count TEXT,
  zhixuan_amount TEXT,
  zusan_count TEXT,
  zusan_amount TEXT,
  zuliu_count TEXT,
  zuliu_amount TEXT,
  updated_at TEXT DEFAULT CURRENT_TIMESTAMP
);

-- 排列三
CREATE TABLE p3 (
  period TEXT NOT NULL PRIMARY KEY,
  draw_date TEXT,
  numbers TEXT,
  total_sales TEXT,
  zhixuan_count TEXT,
  zhixuan_amount TEXT,
  zusan_count TEXT,
  zusan_amount TEXT,
  zuliu_count TEXT,
  zuliu_amount TEXT,
  updated_at TEXT DEFAULT CURRENT_TIMESTAMP
);

-- 排列五
CREATE TABLE p5 (
  period TEXT NOT NULL PRIMARY KEY,
  draw_date TEXT,
  numbers TEXT,
  total_sales TEXT,
  win_count TEXT,
  single_prize TEXT,
  updated_at TEXT DEFAULT CURRENT_TIMESTAMP
);

-- 七星彩
CREATE TABLE qxc (
  period TEXT NOT NULL PRIMARY KEY,
  draw_date TEXT,
  numbers TEXT,
  total_sales TEXT,
  rollover_prize_pool TEXT,
  special_prize_count TEXT,
  special_prize_amount TEXT,
  first_prize_count TEXT,
  first_prize_amount TEXT,
  second_prize_count TEXT,
  second_prize_amount TEXT,
  third_prize_count TEXT,
  third_prize_amount TEXT,
  fourth_prize_count TEXT,
  fourth_prize_amount TEXT,
  fifth_prize_count TEXT,
  fifth_prize_amount TEXT,
  updated_at TEXT DEFAULT CURRENT_TIMESTAMP
);

-- 快乐8
CREATE TABLE kl8 (
  period TEXT NOT NULL PRIMARY KEY,
  draw_date TEXT,
  numbers TEXT,
  total_sales TEXT,
  base_amount TEXT,
  select_10_10_count TEXT,
  select_10_10_amount TEXT,
  select_10_9_count TEXT,
  select_10_9_amount TEXT,
  select_10_8_count TEXT,
  select_10_8_amount TEXT,
  select_10_7_count TEXT,
  select_10_7_amount TEXT,
  select_10_6_count TEXT,
  select_10_6_amount TEXT,
  select_10_5_count TEXT,
  select_10_5_amount TEXT,
  select_10_0_count TEXT,
  select_10_0_amount TEXT,
  select_9_9_count TEXT,
  select_9_9_amount TEXT,
  select_9_8_count TEXT,
  select_9_8_amount TEXT,
  select_9_7_count TEXT,
  select_9_7_amount TEXT,
  select_9_6_count TEXT,
  select_9_6_amount TEXT,
  select_9_5_count TEXT,
  select_9_5_amount TEXT,
  select_9_4_count TEXT,
  select_9_4_amount TEXT,
  select_9_0_count TEXT,
  select_9_0_amount TEXT,
  select_8_8_count TEXT,
  select_8_8_amount TEXT,
  select_8_7_count TEXT,
  select_8_7_amount TEXT,
  select_8_6_count TEXT,
  select_8_6_amount TEXT,
  select_8_5_count TEXT,
  select_8_5_amount TEXT,
  select_8_4_count TEXT,
  select_8_4_amount TEXT,
  select_8_0_count TEXT,
  select_8_0_amount TEXT,
  select_7_7_count TEXT,
  select_7_7_amount TEXT,
  select_7_6_count TEXT,
  select_7_6_amount TEXT,
  select_7_5_count TEXT,
  select_7_5_amount TEXT,
  select_7_4_count TEXT,
  select_7_4_amount TEXT,
  select_7_0_count TEXT,
  select_7_0_amount TEXT,
  select_6_6_count TEXT,
  select_6_6_amount TEXT,
  select_6_5_count TEXT,
  select_6_5_amount TEXT,
  select_6_4_count TEXT,
  select_6_4_amount TEXT,
  select_6_3_count TEXT,
  select_6_3_amount TEXT,
  select_5_5_count TEXT,
  select_5_5_amount TEXT,
  select_5_4_count TEXT,
  select_5_4_amount TEXT,
  select_5_3_count TEXT,
  select_5_3_amount TEXT,
  select_4_4_count TEXT,
  select_4_4_amount TEXT,
  select_4_3_count TEXT,
  select_4_3_amount TEXT,
  select_4_2_count TEXT,
  select_4_2_amount TEXT,
  select_3_3_count TEXT,
  select_3_3_amount TEXT,
  select_3_2_count TEXT,
  select_3_2_amount TEXT,
  select_2_2_count TEXT,
  select_2_2_amount TEXT,
  select_1_1_count TEXT,
  select_1_1_amount TEXT,
  updated_at TEXT DEFAULT CURRENT_TIMESTAMP
);

-- The game list, in display_order order.
CREATE TABLE lottery_types (
  id TEXT NOT NULL PRIMARY KEY,
  name TEXT NOT NULL,
  display_order INTEGER NOT NULL
);

INSERT INTO lottery_types (id, name, display_order) VALUES
  ('ssq', '双色球', 1),
  ('dlt', '大乐透', 2),
  ('fc3d', '福彩3D', 3),
  ('p3', '排列三', 4),
  ('p5', '排列五', 5),
  ('qxc', '七星彩', 6),
  ('kl8', '快乐8', 7);

-- The last synchronisation of each game that stored draws: one row per game.
CREATE TABLE sync_status (
  lottery_type TEXT NOT NULL PRIMARY KEY,
  last_sync TEXT,
  records_count INTEGER,
  status TEXT
);
