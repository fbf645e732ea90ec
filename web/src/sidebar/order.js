// How the game list is ordered and decorated, whatever order the native side uses.

import { GAMES, findGame } from '../games/games.js'

export const LOTTERY_ORDER = GAMES.map((game) => game.id)

export function lotteryIcon(id) {
  return findGame(id).icon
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
