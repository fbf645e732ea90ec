// In the window, the Sidebar's entry shows why the game list failed and the
// table shows why its page failed; a load of the other kind, whether it
// succeeds or fails, leaves each message where it is.
import { afterEach, beforeEach, expect, it, vi } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { createPinia } from 'pinia'
import { controls } from '../controls.js'

const NO_TABLE = 'Failed to prepare statement: no such table: ssq'
const LOCKED = 'Failed to open database: database is locked'
const READ_FAILED = 'Failed to query records: disk I/O error'
const SSQ = { id: 'ssq', name: '双色球', total_count: 2 }
const P3 = { id: 'p3', name: '排列三', total_count: 0 }

const page = (n, totalPages) => ({
  data: [{ period: `202400${n}`, numbers: [1, 2, 3, 4, 5, 6, 7] }],
  page: n,
  page_size: 20,
  total: totalPages,
  total_pages: totalPages,
})
const noDraws = { data: [], page: 1, page_size: 0, total: 0, total_pages: 0 }

// Each command answers from its own queue of outcomes, in order; a text
// under `reject` rejects the call with it.
async function mountDashboard(script) {
  window.hostApiObject = {}
  window.hostIpcObject = {
    invoke(cmd) {
      const outcome = script[cmd]?.shift()
      if (outcome === undefined) return Promise.reject(`no answer scripted for ${cmd}`)
      return outcome?.reject !== undefined ? Promise.reject(outcome.reject) : Promise.resolve(outcome)
    },
  }
  // The store and the Dashboard tell the window by the host's objects when
  // their modules load: fresh copies see the host set up above.
  vi.resetModules()
  const { default: Dashboard } = await import('./Dashboard.vue')
  const wrapper = mount(Dashboard, {
    attachTo: document.body,
    global: { plugins: [createPinia(), ...controls] },
  })
  await flushPromises()
  return wrapper
}

const squeeze = (text) => text.replace(/\s+/g, '')
const sidebarEntry = (wrapper) => {
  const entry = wrapper.find('.nav-item.empty')
  return entry.exists() ? squeeze(entry.text()) : null
}
const tableMessage = (wrapper) => {
  const empty = wrapper.find('.lottery-list .empty-state')
  return empty.exists() ? squeeze(empty.text()) : null
}
const games = (wrapper) => wrapper.findAll('.nav-item[data-id]').map((item) => item.attributes('data-id'))

async function choose(wrapper, id) {
  await wrapper.find(`.nav-item[data-id="${id}"]`).trigger('click')
  await flushPromises()
}
async function forceUpdate(wrapper) {
  await wrapper.find('.data-status').trigger('click')
  await flushPromises()
}

let wrapper
beforeEach(() => {
  vi.spyOn(console, 'log').mockImplementation(() => {})
  vi.spyOn(console, 'error').mockImplementation(() => {})
})
afterEach(() => {
  wrapper?.unmount()
  wrapper = undefined
  delete window.hostApiObject
  delete window.hostIpcObject
  vi.restoreAllMocks()
})

const startUp = (types) => ({
  'plugin:app|version': ['0.0.8'],
  get_lottery_types: types,
  check_update_manual: [{ available: false, version: null, body: null, date: null, url: null }],
  check_data_update: [false],
})

it('a failed page keeps its message after a forced update that answers true reloads the game list', async () => {
  wrapper = await mountDashboard({
    ...startUp([[SSQ], [{ ...SSQ, total_count: 5 }]]),
    get_lottery_records: [{ reject: NO_TABLE }],
    force_data_update: [true],
  })
  await choose(wrapper, 'ssq')
  expect(tableMessage(wrapper)).toBe(squeeze(`📊${NO_TABLE}`))

  await forceUpdate(wrapper)
  expect(wrapper.find('.badge').text()).toBe('5')
  expect(tableMessage(wrapper)).toBe(squeeze(`📊${NO_TABLE}`))
  expect(sidebarEntry(wrapper)).toBeNull()
})

it('a failed page after a failed game-list reload leaves the list its own message', async () => {
  wrapper = await mountDashboard({
    ...startUp([[SSQ], { reject: LOCKED }]),
    get_lottery_records: [page(1, 2), { reject: READ_FAILED }],
    force_data_update: [true],
  })
  await choose(wrapper, 'ssq')
  await forceUpdate(wrapper)
  expect(games(wrapper)).toEqual([])
  expect(sidebarEntry(wrapper)).toBe(squeeze(`📭${LOCKED}`))
  // The draws shown before the failed reload are still on screen.
  expect(tableMessage(wrapper)).toBeNull()

  await wrapper.find('.next-page').trigger('click')
  await flushPromises()
  expect(tableMessage(wrapper)).toBe(squeeze(`📊${READ_FAILED}`))
  expect(sidebarEntry(wrapper)).toBe(squeeze(`📭${LOCKED}`))
})

it('a game without draws keeps its empty table after a failed game-list reload', async () => {
  wrapper = await mountDashboard({
    ...startUp([[SSQ, P3], { reject: LOCKED }]),
    get_lottery_records: [noDraws],
    force_data_update: [true],
  })
  await choose(wrapper, 'p3')
  expect(tableMessage(wrapper)).toBe('📊暂无彩票记录')

  await forceUpdate(wrapper)
  expect(sidebarEntry(wrapper)).toBe(squeeze(`📭${LOCKED}`))
  expect(tableMessage(wrapper)).toBe('📊暂无彩票记录')
})
