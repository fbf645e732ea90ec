import { describe, expect, it } from 'vitest'
import { ballClass, ballText, drawDate, filterRecords, p5Numbers } from './cells.js'

const balls = (type, numbers) =>
  numbers.map((value, i) => [ballText(type, value), ballClass(type, i).join(' ')])

describe('balls', () => {
  it.each([
    [
      'ssq: six red, one blue, no leading zeros',
      'ssq',
      [3, 7, 12, 19, 25, 31, 9],
      [
        ['3', 'lottery-ball red-ball'],
        ['7', 'lottery-ball red-ball'],
        ['12', 'lottery-ball red-ball'],
        ['19', 'lottery-ball red-ball'],
        ['25', 'lottery-ball red-ball'],
        ['31', 'lottery-ball red-ball'],
        ['9', 'lottery-ball blue-ball'],
      ],
    ],
    [
      'dlt: five red, two blue',
      'dlt',
      [1, 2, 3, 4, 5, 6, 7],
      [...Array(5)].map((_, i) => [String(i + 1), 'lottery-ball red-ball']).concat([
        ['6', 'lottery-ball blue-ball'],
        ['7', 'lottery-ball blue-ball'],
      ]),
    ],
    [
      'p3: orange with leading zeros',
      'p3',
      [0, 5, 9],
      [
        ['00', 'lottery-ball orange-ball'],
        ['05', 'lottery-ball orange-ball'],
        ['09', 'lottery-ball orange-ball'],
      ],
    ],
    ['fc3d: green with leading zeros', 'fc3d', [4, 10], [['04', 'lottery-ball green-ball'], ['10', 'lottery-ball green-ball']]],
    ['qxc: purple with leading zeros', 'qxc', [0, 14], [['00', 'lottery-ball purple-ball'], ['14', 'lottery-ball purple-ball']]],
    ['kl8: small green, plain text', 'kl8', [5, 80], [['5', 'lottery-ball green-ball compact'], ['80', 'lottery-ball green-ball compact']]],
    ['an unknown game: gray, plain text', 'xyz', [1, 2], [['1', 'lottery-ball gray-ball'], ['2', 'lottery-ball gray-ball']]],
    ['a code named like an object property: gray', 'constructor', [1, 2], [['1', 'lottery-ball gray-ball'], ['2', 'lottery-ball gray-ball']]],
    [
      'balls past the last group take the first colour',
      'ssq',
      [1, 2, 3, 4, 5, 6, 7, 8],
      [...Array(6)].map((_, i) => [String(i + 1), 'lottery-ball red-ball']).concat([
        ['7', 'lottery-ball blue-ball'],
        ['8', 'lottery-ball red-ball'],
      ]),
    ],
  ])('%s', (_, type, numbers, expected) => {
    expect(balls(type, numbers)).toEqual(expected)
  })

  it('kl8 shows twenty small green balls and its 21st in the same colour', () => {
    const classes = [...Array(21).keys()].map((i) => ballClass('kl8', i).join(' '))
    expect(new Set(classes)).toEqual(new Set(['lottery-ball green-ball compact']))
  })
})

describe('draw date', () => {
  it.each([
    [{ period: '2024001', draw_date: '2024-01-01' }, '2024-01-01'],
    [{ period: '20240115', draw_date: '' }, '2024-01-15'],
    [{ period: '20240115' }, '2024-01-15'],
    [{ period: '2024123199' }, '2024-12-31'],
    [{ period: '20241315' }, '未知'],
    [{ period: '20240015' }, '未知'],
    [{ period: '20240100' }, '未知'],
    [{ period: '20240132' }, '未知'],
    [{ period: '20240231' }, '2024-02-31'],
    [{ period: '2024a115' }, '未知'],
    [{ period: '2024015' }, '未知'],
    [{ period: '2024001' }, '未知'],
    [{ period: '24001' }, '未知'],
    [{ period: '' }, '未知'],
  ])('%o gives %s', (record, expected) => {
    expect(drawDate(record)).toBe(expected)
  })
})

describe('p5 number line', () => {
  it.each([
    [[1, 2, 3, 4, 5], '1 2 3 4 5'],
    [[0, 9, 10], '0 9 10'],
    [[], '-'],
    [undefined, '-'],
  ])('%o reads %s', (numbers, expected) => {
    expect(p5Numbers({ period: '1', numbers })).toBe(expected)
  })
})

describe('filteredRecords', () => {
  const records = ['2023150', '2024001', 'A2024B', '2024002', '2025001'].map((period) => ({ period }))
  it.each([
    ['', ['2023150', '2024001', 'A2024B', '2024002', '2025001']],
    ['   ', ['2023150', '2024001', 'A2024B', '2024002', '2025001']],
    [' 2024 ', ['2024001', 'A2024B', '2024002']],
    ['a2024b', ['A2024B']],
    ['001', ['2024001', '2025001']],
    ['1999', []],
  ])('query %j keeps %j', (query, expected) => {
    expect(filterRecords(records, query).map((r) => r.period)).toEqual(expected)
  })
})
