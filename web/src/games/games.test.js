import { expect, it } from 'vitest'
import { gameColumns } from './games.js'

const labels = (type) => gameColumns(type).map((c) => c.label)

it.each([
  ['ssq', 14, ['投注总额', '奖池金额', '一等注数', '一等金额'], ['六等注数', '六等金额']],
  ['dlt', 29, ['投注总额', '滚入下期一等奖池', '一等注数', '单注奖金'], ['附加玩法投注总额', '一等奖注数', '单注奖金']],
  ['kl8', 19, ['本期销售金额', '单注金额', '选十中十', '选十中九'], ['选三中三', '选二中二', '选一中一']],
  ['p3', 7, ['投注总额', '直选注数'], ['组六注数', '组六金额']],
  ['fc3d', 8, ['投注总额', '奖池金额', '直选注数'], ['组六金额']],
  ['p5', 4, ['投注总额', '中奖注数', '单注奖金', '开奖号'], []],
  ['qxc', 14, ['投注总额', '滚入下期特等奖池', '特等注数', '单注奖金', '一等注数'], ['五等注数', '单注奖金']],
  ['other', 4, ['销售额', '奖池', '一等奖', '二等奖'], []],
  ['toString', 4, ['销售额', '奖池', '一等奖', '二等奖'], []],
])('%s has %i columns', (type, count, head, tail) => {
  const all = labels(type)
  expect(all).toHaveLength(count)
  expect(all.slice(0, head.length)).toEqual(head)
  expect(all.slice(all.length - tail.length)).toEqual(tail)
})

it('every record key a game shows is unique within that game', () => {
  for (const type of ['ssq', 'dlt', 'kl8', 'p3', 'fc3d', 'p5', 'qxc', 'other']) {
    const props = gameColumns(type).filter((c) => c.prop).map((c) => c.prop)
    expect(new Set(props).size).toBe(props.length)
  }
})

it.each([
  ['dlt', 'add_third_prize_count', '追加三等注数', 100],
  ['dlt', 'ninth_prize_count', '九等注数', 80],
  ['kl8', 'select_9_7_count', '选九中七', 100],
  ['qxc', 'fifth_prize_amount', '单注奖金', 100],
  ['ssq', 'sixth_prize_count', '六等注数', 80],
])('%s shows %s as %s, %i wide', (type, prop, label, width) => {
  expect(gameColumns(type).find((c) => c.prop === prop)).toEqual({ prop, label, width, align: 'right' })
})
