import { afterEach, beforeEach, expect, it, vi } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import Sidebar from './Sidebar.vue'
import { useLotteryStore } from '../stores/lottery.js'

let pinia
beforeEach(() => {
  vi.spyOn(console, 'log').mockImplementation(() => {})
  pinia = createPinia()
  setActivePinia(pinia)
})
afterEach(() => vi.restoreAllMocks())

const mountSidebar = (currentView = 'default') =>
  mount(Sidebar, { props: { currentView }, global: { plugins: [pinia] } })

const gameItems = (wrapper) =>
  wrapper.findAll('.nav-item[data-id]').map((item) => ({
    id: item.attributes('data-id'),
    icon: item.find('.icon').text(),
    badge: item.find('.badge').exists() ? item.find('.badge').text() : null,
    active: item.classes('active'),
  }))

it('loads the game list on mount and lists it in the fixed order with grouped counts', async () => {
  const wrapper = mountSidebar()
  await flushPromises()
  expect(gameItems(wrapper)).toEqual([
    { id: 'fc3d', icon: '🎱', badge: '8,556', active: false },
    { id: 'qxc', icon: '⭐', badge: '3,305', active: false },
    { id: 'ssq', icon: '🔴', badge: '3,418', active: false },
    { id: 'dlt', icon: '🎯', badge: '2,837', active: false },
    { id: 'kl8', icon: '🎲', badge: '1,869', active: false },
    { id: 'p3', icon: '📊', badge: '7,519', active: false },
    { id: 'p5', icon: '📈', badge: '7,523', active: false },
  ])
})

it('shows no badge for an empty game and puts unknown games last', async () => {
  const store = useLotteryStore()
  store.lotteryTypes = [
    { id: 'new', name: '新彩', total_count: 5 },
    { id: 'p3', name: '排列三', total_count: 0 },
  ]
  const wrapper = mountSidebar()
  await flushPromises()
  expect(gameItems(wrapper)).toEqual([
    { id: 'p3', icon: '📊', badge: null, active: false },
    { id: 'new', icon: '🎰', badge: '5', active: false },
  ])
})

it.each([
  [true, null, '⏳加载中...'],
  [false, null, '📭暂无数据'],
  [false, 'Failed to open database: locked', '📭Failed to open database: locked'],
])('with an empty list, loading %s and the list failing with %s, shows %s', async (loading, error, text) => {
  const store = useLotteryStore()
  store.lotteryTypes = [{ id: 'x', name: 'x', total_count: 0 }]
  const wrapper = mountSidebar()
  store.lotteryTypes = []
  store.loading = loading
  store.lotteryTypesError = error
  // A failed page is the table's to show, not the Sidebar's.
  store.recordsError = 'Failed to query records: disk I/O error'
  await flushPromises()
  const entries = wrapper.findAll('.nav-item.loading, .nav-item.empty')
  expect(entries.map((e) => e.text().replace(/\s+/g, ''))).toEqual([text.replace(/\s+/g, '')])
})

it('in the window, a rejected game list shows its message and neither sample games nor counts', async () => {
  // The store decides its mode when its module loads: a fresh copy sees the host.
  window.hostApiObject = {}
  window.hostIpcObject = { invoke: () => Promise.reject('Could not find data.db') }
  vi.spyOn(console, 'error').mockImplementation(() => {})
  try {
    vi.resetModules()
    const { default: HostSidebar } = await import('./Sidebar.vue')
    const wrapper = mount(HostSidebar, { props: { currentView: 'default' }, global: { plugins: [createPinia()] } })
    await flushPromises()
    expect(wrapper.findAll('.nav-item[data-id]')).toEqual([])
    expect(wrapper.findAll('.badge')).toEqual([])
    expect(wrapper.find('.nav-item.empty').text().replace(/\s+/g, '')).toBe('📭Couldnotfinddata.db')
  } finally {
    delete window.hostApiObject
    delete window.hostIpcObject
  }
})

it('marks the current game unless the chart is shown, and the chart entry while it is', async () => {
  const store = useLotteryStore()
  const wrapper = mountSidebar()
  await flushPromises()
  store.currentType = 'dlt'
  await flushPromises()
  expect(gameItems(wrapper).filter((g) => g.active).map((g) => g.id)).toEqual(['dlt'])
  expect(wrapper.find('.zhenfa-entry').classes('active')).toBe(false)

  await wrapper.setProps({ currentView: 'zhenfa' })
  expect(gameItems(wrapper).some((g) => g.active)).toBe(false)
  expect(wrapper.find('.zhenfa-entry').classes('active')).toBe(true)
})

it('emits selectLotteryType only after the chosen game has loaded, and openZhenfa on the chart entry', async () => {
  const store = useLotteryStore()
  const wrapper = mountSidebar()
  await flushPromises()
  let finish
  store.selectLotteryType = vi.fn(() => new Promise((resolve) => (finish = resolve)))
  await wrapper.find('.nav-item[data-id="kl8"]').trigger('click')
  expect(store.selectLotteryType).toHaveBeenCalledWith('kl8')
  expect(wrapper.emitted('selectLotteryType')).toBeUndefined()
  finish()
  await flushPromises()
  expect(wrapper.emitted('selectLotteryType')).toEqual([[]])

  await wrapper.find('.zhenfa-entry').trigger('click')
  await wrapper.find('.nav-item.disabled').trigger('click')
  expect(wrapper.emitted('openZhenfa')).toEqual([[]])
})
