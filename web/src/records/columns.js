// The per-game columns of the records table, after the three shared ones.
// Each entry: `prop` (record key shown as carried) or `p5Numbers` (computed),
// `label`, `width`; every value column is right-aligned unless it says otherwise.

const TIERS = ['first', 'second', 'third', 'fourth', 'fifth', 'sixth', 'seventh', 'eighth', 'ninth']
const NUMERALS = ['一', '二', '三', '四', '五', '六', '七', '八', '九', '十']

const SINGLE_PRIZE = '单注奖金'
const TOTAL_SALES = '投注总额'
const PRIZE_POOL = '奖池金额'

const col = (prop, label, width) => ({ prop, label, width, align: 'right' })
const totalSales = col('total_sales', TOTAL_SALES, 120)
const tierCount = (i, width) => col(`${TIERS[i]}_prize_count`, `${NUMERALS[i]}等注数`, width)
const range = (n) => [...Array(n).keys()]

const ssq = [
  totalSales,
  col('prize_pool', PRIZE_POOL, 120),
  ...range(6).flatMap((i) => [
    tierCount(i, 80),
    col(`${TIERS[i]}_prize_amount`, `${NUMERALS[i]}等金额`, 100),
  ]),
]

const dlt = [
  totalSales,
  col('rollover_prize_pool', '滚入下期一等奖池', 150),
  ...range(9).flatMap((i) => [tierCount(i, 80), col(`${TIERS[i]}_prize_amount`, SINGLE_PRIZE, 100)]),
  ...range(3).flatMap((i) => [
    col(`add_${TIERS[i]}_prize_count`, `追加${NUMERALS[i]}等注数`, 100),
    col(`add_${TIERS[i]}_prize_amount`, SINGLE_PRIZE, 100),
  ]),
  col('additional_game_sales', '附加玩法投注总额', 150),
  col('additional_first_prize_count', '一等奖注数', 100),
  col('additional_first_prize_amount', SINGLE_PRIZE, 100),
]

// Picked-and-hit pairs whose winner counts the table shows.
const KL8_SHOWN = [
  [10, 10], [10, 9], [10, 8], [10, 7], [10, 6], [10, 5],
  [9, 9], [9, 8], [9, 7],
  [8, 8], [7, 7], [6, 6], [5, 5], [4, 4], [3, 3], [2, 2], [1, 1],
]

const kl8 = [
  col('total_sales', '本期销售金额', 120),
  col('base_amount', '单注金额', 100),
  ...KL8_SHOWN.map(([picked, hit]) =>
    col(`select_${picked}_${hit}_count`, `选${NUMERALS[picked - 1]}中${NUMERALS[hit - 1]}`, 100),
  ),
]

const threeDigitPrizes = [
  col('zhixuan_count', '直选注数', 100),
  col('zhixuan_amount', '直选金额', 100),
  col('zusan_count', '组三注数', 100),
  col('zusan_amount', '组三金额', 100),
  col('zuliu_count', '组六注数', 100),
  col('zuliu_amount', '组六金额', 100),
]

const p3 = [totalSales, ...threeDigitPrizes]
const fc3d = [totalSales, col('prize_pool', PRIZE_POOL, 120), ...threeDigitPrizes]

const p5 = [
  totalSales,
  col('win_count', '中奖注数', 100),
  col('single_prize', SINGLE_PRIZE, 100),
  { p5Numbers: true, label: '开奖号', width: 150, align: 'center' },
]

const qxc = [
  totalSales,
  col('rollover_prize_pool', '滚入下期特等奖池', 140),
  col('special_prize_count', '特等注数', 90),
  col('special_prize_amount', SINGLE_PRIZE, 100),
  ...range(5).flatMap((i) => [tierCount(i, 90), col(`${TIERS[i]}_prize_amount`, SINGLE_PRIZE, 100)]),
]

const other = [
  col('total_sales', '销售额', 120),
  col('prize_pool', '奖池', 100),
  col('first_prize_count', '一等奖', 100),
  col('second_prize_count', '二等奖', 100),
]

const GAME_COLUMNS = { ssq, dlt, kl8, p3, fc3d, p5, qxc }

export function gameColumns(type) {
  return GAME_COLUMNS[type] ?? other
}
