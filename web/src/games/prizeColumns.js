// The words the games' column sets are written in: a column of the records
// table is `prop` (the record key, shown as carried), `label` and `width`,
// right-aligned unless it says otherwise.

export const TIERS = ['first', 'second', 'third', 'fourth', 'fifth', 'sixth', 'seventh', 'eighth', 'ninth']
export const NUMERALS = ['一', '二', '三', '四', '五', '六', '七', '八', '九', '十']

export const SINGLE_PRIZE = '单注奖金'
export const PRIZE_POOL = '奖池金额'

export const col = (prop, label, width) => ({ prop, label, width, align: 'right' })
export const range = (n) => [...Array(n).keys()]

export const totalSales = col('total_sales', '投注总额', 120)
const tierCount = (i, width) => col(`${TIERS[i]}_prize_count`, `${NUMERALS[i]}等注数`, width)
const tierAmount = (i, label) => col(`${TIERS[i]}_prize_amount`, label, 100)

// Tiers first to `n`-th, each a count column followed by its amount column;
// `amountLabel` names the amount column of tier `i`.
export const tierPairs = (n, countWidth, amountLabel = () => SINGLE_PRIZE) =>
  range(n).flatMap((i) => [tierCount(i, countWidth), tierAmount(i, amountLabel(i))])

// The three-digit games' straight, group-of-three and group-of-six prizes.
export const threeDigitPrizes = [
  col('zhixuan_count', '直选注数', 100),
  col('zhixuan_amount', '直选金额', 100),
  col('zusan_count', '组三注数', 100),
  col('zusan_amount', '组三金额', 100),
  col('zuliu_count', '组六注数', 100),
  col('zuliu_amount', '组六金额', 100),
]
