import { expect, it } from 'vitest'
import { countBadge, lotteryIcon, sidebarOrder } from './order.js'

const ids = (types) => types.map((t) => t.id)
const entries = (...list) => list.map((id) => ({ id, name: id, total_count: 1 }))

it.each([
  [['ssq', 'dlt', 'fc3d', 'p3', 'p5', 'qxc', 'kl8'], ['fc3d', 'qxc', 'ssq', 'dlt', 'kl8', 'p3', 'p5']],
  [['zz', 'p5', 'aa', 'fc3d'], ['fc3d', 'p5', 'zz', 'aa']],
  [['toString', 'kl8'], ['kl8', 'toString']],
  [[], []],
])('%j is listed as %j', (given, expected) => {
  const types = entries(...given)
  expect(ids(sidebarOrder(types))).toEqual(expected)
  expect(ids(types)).toEqual(given)
})

it.each([
  ['fc3d', '🎱'],
  ['qxc', '⭐'],
  ['ssq', '🔴'],
  ['dlt', '🎯'],
  ['kl8', '🎲'],
  ['p3', '📊'],
  ['p5', '📈'],
  ['abc', '🎰'],
  ['constructor', '🎰'],
])('%s has the icon %s', (id, icon) => {
  expect(lotteryIcon(id)).toBe(icon)
})

it.each([
  [8556, '8,556'],
  [1234567, '1,234,567'],
  [12, '12'],
])('%i is shown as %s in an English locale', (count, text) => {
  expect(countBadge(count)).toBe(text)
})
