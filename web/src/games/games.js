// The seven games the page knows, one entry each: what the sidebar shows
// (`icon`), the built-in sample list (`name`, `sampleCount`), the ball layout
// (`balls`) and the records table's column set after its three shared columns
// (`columns`). Adding a game means adding its entry here.
//
// The list is in the sidebar's order; the built-in sample list keeps it too.
//
// `balls`: `groups`, the balls of each colour group in order; `colors`, each
// group's colour; `compact`, smaller balls; `singleDigit`, values under 10
// with a leading zero.

import {
  NUMERALS,
  PRIZE_POOL,
  SINGLE_PRIZE,
  TIERS,
  col,
  range,
  threeDigitPrizes,
  tierPairs,
  totalSales,
} from './prizeColumns.js'

const balls = (groups, colors, { compact = false, singleDigit = false } = {}) => ({
  groups,
  colors,
  compact,
  singleDigit,
})

// Picked-and-hit pairs whose winner counts the kl8 table shows.
const KL8_SHOWN = [
  [10, 10], [10, 9], [10, 8], [10, 7], [10, 6], [10, 5],
  [9, 9], [9, 8], [9, 7],
  [8, 8], [7, 7], [6, 6], [5, 5], [4, 4], [3, 3], [2, 2], [1, 1],
]

export const GAMES = [
  {
    id: 'fc3d',
    name: '福彩3D',
    icon: '🎱',
    sampleCount: 8556,
    balls: balls([3], ['green'], { singleDigit: true }),
    columns: [totalSales, col('prize_pool', PRIZE_POOL, 120), ...threeDigitPrizes],
  },
  {
    id: 'qxc',
    name: '七星彩',
    icon: '⭐',
    sampleCount: 3305,
    balls: balls([7], ['purple'], { singleDigit: true }),
    columns: [
      totalSales,
      col('rollover_prize_pool', '滚入下期特等奖池', 140),
      col('special_prize_count', '特等注数', 90),
      col('special_prize_amount', SINGLE_PRIZE, 100),
      ...tierPairs(5, 90),
    ],
  },
  {
    id: 'ssq',
    name: '双色球',
    icon: '🔴',
    sampleCount: 3418,
    balls: balls([6, 1], ['red', 'blue']),
    columns: [totalSales, col('prize_pool', PRIZE_POOL, 120), ...tierPairs(6, 80, (i) => `${NUMERALS[i]}等金额`)],
  },
  {
    id: 'dlt',
    name: '大乐透',
    icon: '🎯',
    sampleCount: 2837,
    balls: balls([5, 2], ['red', 'blue']),
    columns: [
      totalSales,
      col('rollover_prize_pool', '滚入下期一等奖池', 150),
      ...tierPairs(9, 80),
      ...range(3).flatMap((i) => [
        col(`add_${TIERS[i]}_prize_count`, `追加${NUMERALS[i]}等注数`, 100),
        col(`add_${TIERS[i]}_prize_amount`, SINGLE_PRIZE, 100),
      ]),
      col('additional_game_sales', '附加玩法投注总额', 150),
      col('additional_first_prize_count', '一等奖注数', 100),
      col('additional_first_prize_amount', SINGLE_PRIZE, 100),
    ],
  },
  {
    id: 'kl8',
    name: '快乐8',
    icon: '🎲',
    sampleCount: 1869,
    balls: balls([20], ['green'], { compact: true }),
    columns: [
      col('total_sales', '本期销售金额', 120),
      col('base_amount', '单注金额', 100),
      ...KL8_SHOWN.map(([picked, hit]) =>
        col(`select_${picked}_${hit}_count`, `选${NUMERALS[picked - 1]}中${NUMERALS[hit - 1]}`, 100),
      ),
    ],
  },
  {
    id: 'p3',
    name: '排列三',
    icon: '📊',
    sampleCount: 7519,
    balls: balls([3], ['orange'], { singleDigit: true }),
    columns: [totalSales, ...threeDigitPrizes],
  },
  {
    id: 'p5',
    name: '排列五',
    icon: '📈',
    sampleCount: 7523,
    balls: balls([5], ['orange'], { singleDigit: true }),
    columns: [
      totalSales,
      col('win_count', '中奖注数', 100),
      col('single_prize', SINGLE_PRIZE, 100),
      // Computed from the record's numbers, not carried under a key.
      { p5Numbers: true, label: '开奖号', width: 150, align: 'center' },
    ],
  },
]

// What any other game code gets.
const OTHER_GAME = {
  icon: '🎰',
  balls: balls([10], ['gray']),
  columns: [
    col('total_sales', '销售额', 120),
    col('prize_pool', '奖池', 100),
    col('first_prize_count', '一等奖', 100),
    col('second_prize_count', '二等奖', 100),
  ],
}

// A Map, so that codes such as "constructor" find no inherited entry.
const BY_ID = new Map(GAMES.map((game) => [game.id, game]))

export function findGame(id) {
  return BY_ID.get(id) ?? OTHER_GAME
}

export function gameColumns(id) {
  return findGame(id).columns
}
