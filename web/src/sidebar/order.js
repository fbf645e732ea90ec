// How the game list is ordered and decorated, whatever order the native side uses.

export const LOTTERY_ORDER = ['fc3d', 'qxc', 'ssq', 'dlt', 'kl8', 'p3', 'p5']

export const lotteryIcons = {
  fc3d: '🎱',
  qxc: '⭐',
  ssq: '🔴',
  dlt: '🎯',
  kl8: '🎲',
  p3: '📊',
  p5: '📈',
}
const OTHER_ICON = '🎰'

export function lotteryIcon(id) {
  return Object.hasOwn(lotteryIcons, id) ? lotteryIcons[id] : OTHER_ICON
}

// Known games by their fixed position, then unknown ones in list order
// (Array.prototype.sort is stable).
export function sidebarOrder(types) {
  const rank = (id) => {
    const i = LOTTERY_ORDER.indexOf(id)
    return i < 0 ? LOTTERY_ORDER.length : i
  }
  return [...types].sort((a, b) => rank(a.id) - rank(b.id))
}

export function countBadge(count) {
  return Number(count).toLocaleString()
}
