// Fixed data served in a plain browser, where no host answers the commands.

import { GAMES } from '../games/games.js'

export const mockLotteryTypes = GAMES.map(({ id, name, sampleCount }) => ({ id, name, total_count: sampleCount }))

export const mockRecords = [
  {
    period: '2024001',
    numbers: [1, 2, 3, 4, 5, 6, 7],
    draw_date: '2024-01-01',
    red_balls: [1, 2, 3, 4, 5, 6],
    blue_ball: 7,
    total_sales: '500000000',
    prize_pool: '1000000000',
    first_prize_count: '5',
    first_prize_amount: '5000000',
    second_prize_count: '10',
    second_prize_amount: '1000000',
  },
  {
    period: '2024002',
    numbers: [8, 9, 10, 11, 12, 13, 14],
    draw_date: '2024-01-02',
    red_balls: [8, 9, 10, 11, 12, 13],
    blue_ball: 14,
    total_sales: '600000000',
    prize_pool: '1200000000',
    first_prize_count: '3',
    first_prize_amount: '5000000',
    second_prize_count: '15',
    second_prize_amount: '800000',
  },
]

export const mockPage = {
  data: mockRecords,
  page: 1,
  page_size: 20,
  total: 2,
  total_pages: 1,
}
