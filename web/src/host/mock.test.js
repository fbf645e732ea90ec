import { expect, it } from 'vitest'
import { mockLotteryTypes } from './mock.js'

it('the built-in game list is the seven games in the sidebar order with their sample counts', () => {
  expect(mockLotteryTypes.map((t) => [t.id, t.name, t.total_count])).toEqual([
    ['fc3d', '福彩3D', 8556],
    ['qxc', '七星彩', 3305],
    ['ssq', '双色球', 3418],
    ['dlt', '大乐透', 2837],
    ['kl8', '快乐8', 1869],
    ['p3', '排列三', 7519],
    ['p5', '排列五', 7523],
  ])
  expect(mockLotteryTypes.every((t) => Object.keys(t).join() === 'id,name,total_count')).toBe(true)
})
