// What the records table derives from a record: balls, the draw date, the p5
// number line, and the search over the loaded page.

import { findGame } from '../games/games.js'

export function ballStyle(type) {
  return findGame(type).balls
}

// Balls past the last group take the first group's colour.
export function ballClass(type, index) {
  const style = ballStyle(type)
  let end = 0
  let color = style.colors[0]
  for (let g = 0; g < style.groups.length; g++) {
    end += style.groups[g]
    if (index < end) {
      color = style.colors[g]
      break
    }
  }
  const classes = ['lottery-ball', `${color}-ball`]
  if (style.compact) classes.push('compact')
  return classes
}

export function ballText(type, value) {
  if (ballStyle(type).singleDigit && value < 10) return `0${value}`
  return String(value)
}

export const UNKNOWN_DATE = '未知'

const TWO_DIGITS = /^\d{2}$/

// Without a stored date, a year-month-day period names its own day. Shorter
// periods (such as the year plus draw number 2024015) name none.
export function drawDate(record) {
  if (record.draw_date) return record.draw_date
  const period = record.period ?? ''
  if (period.length < 8) return UNKNOWN_DATE
  const year = period.slice(0, 4)
  const month = period.slice(4, 6)
  const day = period.slice(6, 8)
  if (!TWO_DIGITS.test(month) || !TWO_DIGITS.test(day)) return UNKNOWN_DATE
  const m = Number(month)
  const d = Number(day)
  if (m < 1 || m > 12 || d < 1 || d > 31) return UNKNOWN_DATE
  return `${year}-${month}-${day}`
}

export function p5Numbers(record) {
  const numbers = record.numbers
  if (!Array.isArray(numbers) || numbers.length === 0) return '-'
  return numbers.map(String).join(' ')
}

export function filterRecords(records, query) {
  const needle = query.trim().toLowerCase()
  if (!needle) return records
  return records.filter((r) => String(r.period).toLowerCase().includes(needle))
}
