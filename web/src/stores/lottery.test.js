import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { mockLotteryTypes, mockRecords } from '../host/mock.js'

// The store decides its mode when its module loads, so each test sets up the
// host objects first and then loads a fresh copy of the module.
async function freshStore({ host }) {
  const calls = []
  const answers = {}
  window.hostIpcObject = {
    invoke(cmd, args, options) {
      calls.push({ cmd, args, options })
      const answer = answers[cmd]
      return typeof answer === 'function' ? answer(args) : answer
    },
  }
  if (host) window.hostApiObject = {}
  vi.resetModules()
  const { useLotteryStore } = await import('./lottery.js')
  setActivePinia(createPinia())
  return { store: useLotteryStore(), calls, answers }
}

function deferred() {
  let resolve, reject
  const promise = new Promise((res, rej) => {
    resolve = res
    reject = rej
  })
  return { promise, resolve, reject }
}

const page = (periods, extra = {}) => ({
  data: periods.map((period) => ({ period, numbers: [1] })),
  page: 1,
  page_size: 20,
  total: periods.length,
  total_pages: 1,
  ...extra,
})

beforeEach(() => {
  vi.spyOn(console, 'log').mockImplementation(() => {})
  vi.spyOn(console, 'error').mockImplementation(() => {})
})

afterEach(() => {
  delete window.hostApiObject
  delete window.hostIpcObject
  vi.restoreAllMocks()
})

describe('web mode', () => {
  it('serves the mock games and the mock page without sending any command', async () => {
    const { store, calls } = await freshStore({ host: false })
    await store.loadLotteryTypes()
    await store.selectLotteryType('kl8', 4)
    expect(calls).toEqual([])
    expect(store.lotteryTypes).toEqual(mockLotteryTypes)
    expect(store.currentType).toBe('kl8')
    expect(store.records).toEqual(mockRecords)
    expect(store.pagination).toEqual({ page: 1, pageSize: 20, total: 2, totalPages: 1 })
    expect(store.error).toBeNull()
    expect(console.log).toHaveBeenCalledWith('[LotteryStore] Web mode: using mock data')
  })
})

describe('host mode', () => {
  it('loads the game list through get_lottery_types', async () => {
    const { store, calls, answers } = await freshStore({ host: true })
    const types = [{ id: 'p3', name: '排列三', total_count: 12 }]
    answers.get_lottery_types = Promise.resolve(types)
    const done = store.loadLotteryTypes()
    expect(store.loading).toBe(true)
    await done
    expect(calls.map((c) => [c.cmd, c.args])).toEqual([['get_lottery_types', {}]])
    expect(store.lotteryTypes).toEqual(types)
    expect(store.loading).toBe(false)
    expect(console.log).toHaveBeenCalledWith('[LotteryStore] Loaded lottery types:', 1, 'types')
  })

  it('asks for a page with the store paging and sort order and keeps the answer', async () => {
    const { store, calls, answers } = await freshStore({ host: true })
    answers.get_lottery_records = (args) =>
      Promise.resolve(page(['2024100'], { page: args.page, page_size: 20, total: 41, total_pages: 3 }))
    const done = store.selectLotteryType('ssq', 3)
    expect(store.currentType).toBe('ssq')
    expect(store.loading).toBe(true)
    await done
    expect(calls[0]).toMatchObject({
      cmd: 'get_lottery_records',
      args: { lotteryType: 'ssq', page: 3, pageSize: 20, sortDesc: true },
    })
    expect(store.records.map((r) => r.period)).toEqual(['2024100'])
    expect(store.pagination).toEqual({ page: 3, pageSize: 20, total: 41, totalPages: 3 })
    expect(store.loading).toBe(false)
    expect(console.log).toHaveBeenCalledWith('[LotteryStore] Loaded records:', 1, 'total:', 41)
  })

  it('pages, re-sorts and resizes the current game only', async () => {
    const { store, calls, answers } = await freshStore({ host: true })
    answers.get_lottery_records = (args) => Promise.resolve(page(['x'], { page: args.page }))
    await store.changePage(2)
    await store.refreshWithSort()
    expect(calls).toEqual([])

    await store.selectLotteryType('dlt')
    store.setSortOrder(false)
    expect(calls).toHaveLength(1)
    await store.refreshWithSort()
    store.setPageSize(50)
    await store.changePage(4)
    store.clearCurrentType()
    await store.changePage(5)
    expect(calls.map((c) => c.args)).toEqual([
      { lotteryType: 'dlt', page: 1, pageSize: 20, sortDesc: true },
      { lotteryType: 'dlt', page: 1, pageSize: 20, sortDesc: false },
      { lotteryType: 'dlt', page: 4, pageSize: 50, sortDesc: false },
    ])
    expect(store.currentType).toBeNull()
  })

  it.each([
    ['a plain message text', 'Could not find data.db', 'Could not find data.db'],
    ['an Error', new Error('boom'), 'boom'],
  ])('shows no sample data when a command rejects with %s', async (_, rejection, text) => {
    const { store, answers } = await freshStore({ host: true })
    // The first call of each command answers, the next ones reject: a list
    // and a page that were shown before go as well.
    const thenReject = (first) => {
      let calls = 0
      return (args) => (calls++ === 0 ? Promise.resolve(first(args)) : Promise.reject(rejection))
    }
    answers.get_lottery_types = thenReject(() => [{ id: 'p3', name: '排列三', total_count: 12 }])
    answers.get_lottery_records = thenReject((args) => page(['2024100'], { page_size: args.pageSize, total: 41, total_pages: 1 }))

    await store.loadLotteryTypes()
    expect(store.lotteryTypes).toHaveLength(1)
    await store.loadLotteryTypes()
    expect(store.lotteryTypes).toEqual([])
    expect(store.error).toBe(text)
    expect(store.loading).toBe(false)
    expect(console.error).toHaveBeenCalledWith('[LotteryStore] Failed to load lottery types:', rejection)

    store.setPageSize(50)
    await store.selectLotteryType('p3')
    expect(store.records).toHaveLength(1)
    await store.selectLotteryType('qxc', 7)
    expect(store.currentType).toBe('qxc')
    expect(store.records).toEqual([])
    expect(store.pagination).toEqual({ page: 1, pageSize: 50, total: 0, totalPages: 0 })
    expect(store.error).toBe(text)
    expect(store.loading).toBe(false)
    expect(console.error).toHaveBeenCalledWith('[LotteryStore] Failed to load lottery records:', rejection)
  })

  it('keeps each load\'s message until a load of its own kind succeeds', async () => {
    const { store, answers } = await freshStore({ host: true })
    const outcomes = (...list) => () => list.shift()
    answers.get_lottery_types = outcomes(Promise.reject('list failed'), Promise.resolve([]))
    answers.get_lottery_records = outcomes(Promise.reject('page failed'), Promise.resolve(page(['2024001'])))
    const messages = () => [store.lotteryTypesError, store.recordsError, store.error]

    await store.loadLotteryTypes()
    expect(messages()).toEqual(['list failed', null, 'list failed'])
    await store.selectLotteryType('p3')
    expect(messages()).toEqual(['list failed', 'page failed', 'page failed'])
    await store.loadLotteryTypes()
    expect(messages()).toEqual([null, 'page failed', null])
    await store.selectLotteryType('p3')
    expect(messages()).toEqual([null, null, null])
  })

  it('a missing command channel counts as a rejection', async () => {
    const { store } = await freshStore({ host: true })
    delete window.hostIpcObject
    await store.loadLotteryTypes()
    expect(store.lotteryTypes).toEqual([])
    expect(store.error).toMatch(/invoke/)
  })

  it.each([
    ['resolves', (d) => d.resolve(page(['stale']))],
    ['rejects', (d) => d.reject('late failure')],
  ])('drops the answer of an overtaken page request that %s late', async (_, settleFirst) => {
    const { store, answers } = await freshStore({ host: true })
    const first = deferred()
    const second = deferred()
    const queue = [first, second]
    answers.get_lottery_records = () => queue.shift().promise

    const a = store.selectLotteryType('ssq')
    const b = store.selectLotteryType('dlt', 2)
    expect(store.currentType).toBe('dlt')

    second.resolve(page(['fresh'], { page: 2, total: 30, total_pages: 2 }))
    await b
    settleFirst(first)
    await a

    expect(store.currentType).toBe('dlt')
    expect(store.records.map((r) => r.period)).toEqual(['fresh'])
    expect(store.pagination).toEqual({ page: 2, pageSize: 20, total: 30, totalPages: 2 })
    expect(store.error).toBeNull()
    expect(store.recordsError).toBeNull()
    expect(store.loading).toBe(false)
  })

  it('stays loading while the newest page request is still out', async () => {
    const { store, answers } = await freshStore({ host: true })
    const first = deferred()
    const second = deferred()
    const queue = [first, second]
    answers.get_lottery_records = () => queue.shift().promise

    const a = store.selectLotteryType('p3', 2)
    const b = store.selectLotteryType('p3', 3)
    first.resolve(page(['old']))
    await a
    expect(store.loading).toBe(true)
    expect(store.records).toEqual([])

    second.resolve(page(['new'], { page: 3 }))
    await b
    expect(store.loading).toBe(false)
    expect(store.records.map((r) => r.period)).toEqual(['new'])
  })
})
