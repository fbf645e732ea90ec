import { expect, it } from 'vitest'
import { fillZhenfaMatrix, zhenfaCell, zhenfaRing } from './zhenfa.js'

it.each([
  ['top left', 0, 0, 8, '#ffcccc'],
  ['row 2, column 2', 1, 1, 1, '#ffe0b2'],
  ['row 9, column 7', 8, 6, 8, '#f8bbd0'],
  ['bottom right', 17, 13, 3, '#ffcccc'],
])('the %s cell shows its digit on its ring colour', (_, r, c, digit, color) => {
  expect(zhenfaCell(r, c)).toEqual({ digit, color })
})

it('rings run from 0 at the edge to 6 in the middle columns', () => {
  const rings = []
  for (let r = 0; r < 18; r++) for (let c = 0; c < 14; c++) rings.push(zhenfaRing(r, c))
  expect(Math.max(...rings)).toBe(6)
  expect(zhenfaRing(6, 6)).toBe(6)
  expect(zhenfaRing(11, 7)).toBe(6)
  expect(zhenfaRing(5, 6)).toBe(5)
})

it('fills the table with 18 rows of 14 styled cells, rebuilding from scratch', () => {
  const table = document.createElement('table')
  table.innerHTML = '<tr><td>old</td></tr>'
  fillZhenfaMatrix(table)
  fillZhenfaMatrix(table)
  const rows = table.querySelectorAll('tr')
  expect(rows).toHaveLength(18)
  expect([...rows].every((row) => row.children.length === 14)).toBe(true)
  const cell = rows[8].children[6]
  expect(cell.textContent).toBe('8')
  expect(cell.style.background).toBe('rgb(248, 187, 208)')
  expect(cell.style.height).toBe('40px')
  expect(cell.style.fontSize).toBe('16px')
  expect(cell.style.textAlign).toBe('center')
  expect(cell.style.border).toBe('1px solid rgb(0, 0, 0)')
  expect(table.textContent).not.toContain('old')
})
