// The records table and the formation chart inside a host (stub host objects).
import { describe, it } from 'node:test'
import assert from 'node:assert/strict'
import {
  SEVEN_GAMES,
  commandNames,
  count,
  heldCall,
  hostCalls,
  screenshot,
  settle,
  servedPage,
  text,
} from './harness.mjs'

const { open: openTab } = servedPage()

const KL8 = [...Array(20).keys()].map((i) => i * 4 + 1)
const RECORDS = {
  pages: { ssq: 45, dlt: 30, p5: 3, qxc: 1, kl8: 1, zz: 2 },
  numbers: { ssq: [3, 7, 12, 19, 25, 31, 9], p5: [1, 2, 3, 4, 5], kl8: KL8, zz: [4, 5] },
}
const GAMES = [...SEVEN_GAMES, { id: 'zz', name: '新彩', total_count: 2 }]

const scenario = (extra = {}) => ({
  'plugin:app|version': { resolve: '0.0.8' },
  get_lottery_types: { resolve: GAMES },
  check_update_manual: { reject: 'Command check_update_manual not found' },
  check_data_update: { reject: 'Command check_data_update not found' },
  get_lottery_records: RECORDS,
  ...extra,
})

const recordCalls = async (page) =>
  (await hostCalls(page)).filter((c) => c.cmd === 'get_lottery_records').map((c) => c.args)

async function choose(page, id) {
  const before = (await recordCalls(page)).length
  await page.click(`.nav-item[data-id="${id}"]`)
  await page.waitForFunction(
    (n) => window.__host.calls.filter((c) => c.cmd === 'get_lottery_records').length > n,
    before,
  )
  await page.locator('.lottery-list .loading-state').waitFor({ state: 'detached' })
}

const periods = (page) =>
  page.$$eval('.el-table__body-wrapper tbody tr td:first-child', (cells) => cells.map((c) => c.textContent.trim()))
const headers = (page) =>
  page.$$eval('.el-table__header-wrapper th', (cells) => cells.map((c) => c.textContent.trim()))
const firstRowBalls = (page) =>
  page.$$eval('.el-table__body-wrapper tbody tr:first-child .lottery-ball', (balls) =>
    balls.map((b) => [b.textContent, b.className.replace(/\s*data-v-\S+/, '').trim()]),
  )

async function open(extra) {
  const opened = await openTab(scenario(extra))
  await opened.page.locator('.nav-item[data-id="zz"]').waitFor()
  return opened
}

describe('records table', () => {
  it('shows an ssq page with its columns and balls, and pages through it', async () => {
    const { page } = await open()
    await choose(page, 'ssq')
    assert.equal(await text(page, '.records-header h1'), '双色球 历史数据分析')
    assert.deepEqual((await recordCalls(page))[0], { lotteryType: 'ssq', page: 1, pageSize: 20, sortDesc: true })
    assert.deepEqual(await headers(page), [
      '期号', '开奖号码', '开奖时间', '投注总额', '奖池金额',
      '一等注数', '一等金额', '二等注数', '二等金额', '三等注数', '三等金额',
      '四等注数', '四等金额', '五等注数', '五等金额', '六等注数', '六等金额',
    ])
    const rows = await periods(page)
    assert.equal(rows.length, 20)
    assert.equal(rows[0], '2024045')
    assert.deepEqual(await firstRowBalls(page), [
      ['3', 'lottery-ball red-ball'], ['7', 'lottery-ball red-ball'], ['12', 'lottery-ball red-ball'],
      ['19', 'lottery-ball red-ball'], ['25', 'lottery-ball red-ball'], ['31', 'lottery-ball red-ball'],
      ['9', 'lottery-ball blue-ball'],
    ])
    assert.equal(
      await page.$eval('.lottery-ball.blue-ball', (b) => getComputedStyle(b).backgroundColor),
      'rgb(33, 150, 243)',
    )
    assert.equal((await text(page, '.page-info')).replace(/\s+/g, ''), '第/3页(共45条记录)')
    assert.equal(await page.isDisabled('.prev-page'), true)
    await screenshot(page, 'host-ssq')

    await page.click('.next-page')
    await page.locator('.prev-page:not([disabled])').waitFor()
    await page.click('.next-page')
    await page.locator('.next-page[disabled]').waitFor()
    assert.equal(await page.inputValue('.page-box input'), '3')
    assert.deepEqual((await periods(page)).slice(0, 1), ['2024005'])
    await page.click('.prev-page')
    await page.locator('.next-page:not([disabled])').waitFor()
    assert.deepEqual((await recordCalls(page)).map((a) => a.page), [1, 2, 3, 2])
    await page.close()
  })

  it('ignores page box text that is not a whole page number', async () => {
    const { page } = await open()
    await choose(page, 'ssq')
    for (const typed of ['999', '0', '4', '2.5', '-1', '']) {
      await page.fill('.page-box input', typed)
      await page.press('.page-box input', 'Enter')
      await page.waitForTimeout(100)
      assert.equal((await recordCalls(page)).length, 1, `typed ${JSON.stringify(typed)}`)
    }
    await page.fill('.page-box input', '3')
    await page.press('.page-box input', 'Enter')
    await page.locator('.next-page[disabled]').waitFor()
    assert.deepEqual((await recordCalls(page)).at(-1), { lotteryType: 'ssq', page: 3, pageSize: 20, sortDesc: true })
    await page.close()
  })

  it('toggles the sort order, reloading page 1, and keeps it for the next game', async () => {
    const { page } = await open()
    await choose(page, 'ssq')
    await page.click('.next-page')
    await page.locator('.prev-page:not([disabled])').waitFor()
    assert.equal((await text(page, '.sort-button')).trim(), '倒序')
    assert.equal(await page.$eval('.sort-button', (b) => b.classList.contains('el-button--primary')), true)

    await page.click('.sort-button')
    await page.waitForFunction(() => document.querySelector('.sort-button')?.textContent.trim() === '正序')
    assert.equal(await page.$eval('.sort-button', (b) => b.classList.contains('el-button--primary')), false)
    assert.deepEqual((await recordCalls(page)).at(-1), { lotteryType: 'ssq', page: 1, pageSize: 20, sortDesc: false })
    assert.equal((await periods(page))[0], '2024001')

    await choose(page, 'dlt')
    assert.deepEqual((await recordCalls(page)).at(-1), { lotteryType: 'dlt', page: 1, pageSize: 20, sortDesc: false })
    await page.close()
  })

  it('searches the loaded page only, hides the pager meanwhile and keeps the query across games', async () => {
    const { page } = await open()
    await choose(page, 'ssq')
    await page.fill('.search-input input', ' 04 ')
    await page.locator('.search-result').waitFor()
    assert.deepEqual(await periods(page), ['2024045', '2024044', '2024043', '2024042', '2024041', '2024040'])
    assert.equal(await text(page, '.search-result'), '找到 6 条匹配记录')
    assert.equal(await count(page, '.pagination-bar'), 0)
    assert.equal((await recordCalls(page)).length, 1)
    await screenshot(page, 'host-search')

    await page.fill('.search-input input', '2024001')
    await page.waitForFunction(() => document.querySelector('.search-result')?.textContent.trim() === '未找到期号 2024001')
    assert.deepEqual(await periods(page), [])
    assert.equal(await text(page, '.el-table__empty-text'), 'No Data')

    await choose(page, 'dlt')
    assert.equal(await page.inputValue('.search-input input'), '2024001')
    await page.fill('.search-input input', '')
    await page.locator('.pagination-bar').waitFor()
    await page.close()
  })

  for (const [game, expected] of [
    ['p5', { balls: ['01', '02', '03', '04', '05'], cls: 'lottery-ball orange-ball', extra: ['投注总额', '中奖注数', '单注奖金', '开奖号'], line: '1 2 3 4 5' }],
    ['kl8', { balls: KL8.map(String), cls: 'lottery-ball green-ball compact', extra: ['本期销售金额', '单注金额', '选十中十'] }],
    ['zz', { balls: ['4', '5'], cls: 'lottery-ball gray-ball', extra: ['销售额', '奖池', '一等奖', '二等奖'], header: '新彩 历史数据分析' }],
  ]) {
    it(`shows ${game} with its own balls and columns`, async () => {
      const { page } = await open()
      await choose(page, game)
      const balls = await firstRowBalls(page)
      assert.deepEqual(balls.map((b) => b[0]), expected.balls)
      assert.deepEqual([...new Set(balls.map((b) => b[1]))], [expected.cls])
      const all = await headers(page)
      assert.deepEqual(all.slice(3, 3 + expected.extra.length), expected.extra)
      if (expected.line) {
        const cells = await page.$$eval('.el-table__body-wrapper tbody tr:first-child td', (tds) => tds.map((t) => t.textContent.trim()))
        assert.equal(cells.at(-1), expected.line)
      }
      if (expected.header) assert.equal(await text(page, '.records-header h1'), expected.header)
      await screenshot(page, `host-${game}`)
      await page.close()
    })
  }

  it('shows the empty state for a game without draws', async () => {
    const { page } = await open()
    await choose(page, 'p3')
    assert.equal((await text(page, '.empty-state')).replace(/\s+/g, ''), '📊暂无彩票记录')
    assert.equal(await count(page, '.search-bar'), 0)
    assert.equal(await count(page, '.pagination-bar'), 0)
    await page.close()
  })

  it('shows the message of a failed page where the rows would be, with nothing to page through', async () => {
    const { page } = await open({ get_lottery_records: [RECORDS, { reject: 'Failed to query records: disk I/O error' }] })
    await choose(page, 'ssq')
    assert.equal((await periods(page)).length, 20)
    await page.click('.next-page')
    await page.locator('.empty-state').waitFor()
    assert.equal((await text(page, '.empty-state')).replace(/\s+/g, ''), '📊Failedtoqueryrecords:diskI/Oerror')
    assert.equal(await text(page, '.records-header h1'), '双色球 历史数据分析')
    assert.equal(await count(page, '.el-table'), 0)
    assert.equal(await count(page, '.search-bar'), 0)
    assert.equal(await count(page, '.pagination-bar'), 0)
    await screenshot(page, 'host-records-failed')

    await choose(page, 'p5')
    assert.equal((await text(page, '.empty-state')).replace(/\s+/g, ''), '📊Failedtoqueryrecords:diskI/Oerror')
    assert.equal(await text(page, '.records-header h1'), '排列五 历史数据分析')
    assert.equal(await count(page, '.lottery-ball'), 0)
    assert.deepEqual((await recordCalls(page)).map((a) => [a.lotteryType, a.page]), [['ssq', 1], ['ssq', 2], ['p5', 1]])
    await page.close()
  })

  it('keeps the newest of two overlapping game choices', async () => {
    const { page } = await open({ get_lottery_records: [{ hold: true }, { hold: true }] })
    await page.click('.nav-item[data-id="ssq"]')
    const first = await heldCall(page, 'get_lottery_records', 1)
    await page.click('.nav-item[data-id="dlt"]')
    const second = await heldCall(page, 'get_lottery_records', 2)
    const page2 = (periodsList) => ({
      data: periodsList.map((period) => ({ period, numbers: [1] })),
      page: 1, page_size: 20, total: periodsList.length, total_pages: 1,
    })
    await settle(page, second, true, page2(['dlt-1', 'dlt-2']))
    await page.locator('.el-table__body tr').first().waitFor()
    await settle(page, first, true, page2(['ssq-1']))
    await page.waitForTimeout(200)
    assert.deepEqual(await periods(page), ['dlt-1', 'dlt-2'])
    assert.equal(await text(page, '.records-header h1'), '大乐透 历史数据分析')
    await page.close()
  })

  it('names a game that is missing from the list 彩票', async () => {
    const { page } = await open({
      get_lottery_types: [{ resolve: GAMES }, { resolve: GAMES.filter((g) => g.id !== 'zz') }],
      check_data_update: { resolve: false },
      force_data_update: { resolve: true },
    })
    await choose(page, 'zz')
    await page.click('.data-status')
    await page.waitForFunction(() => !document.querySelector('.nav-item[data-id="zz"]'))
    assert.equal(await text(page, '.records-header h1'), '彩票 历史数据分析')
    await page.close()
  })
})

describe('formation chart', () => {
  const cell = (page, r, c) =>
    page.$eval(`#zhenfaMatrix tr:nth-child(${r}) td:nth-child(${c})`, (td) => [td.textContent, getComputedStyle(td).backgroundColor])

  it('draws the 18 by 14 grid in ring colours and is rebuilt on every opening', async () => {
    const { page, logs } = await open()
    await choose(page, 'ssq')
    await page.fill('.search-input input', '2024')
    await page.click('.zhenfa-entry')
    await page.waitForFunction(() => document.querySelectorAll('#zhenfaMatrix td').length === 252)
    assert.equal(await count(page, '#zhenfaMatrix tr'), 18)
    assert.equal(await count(page, '.records-header'), 0)
    assert.equal(await page.$eval('.zhenfa-entry', (e) => e.classList.contains('active')), true)
    assert.equal(await count(page, '.nav-item.active'), 1)
    assert.deepEqual(await cell(page, 1, 1), ['8', 'rgb(255, 204, 204)'])
    assert.deepEqual(await cell(page, 2, 2), ['1', 'rgb(255, 224, 178)'])
    assert.deepEqual(await cell(page, 9, 7), ['8', 'rgb(248, 187, 208)'])
    assert.deepEqual(await cell(page, 18, 14), ['3', 'rgb(255, 204, 204)'])
    await screenshot(page, 'host-zhenfa')

    // Leaving within the delay builds nothing; coming back starts a fresh table.
    await choose(page, 'p5')
    assert.equal(await page.inputValue('.search-input input'), '')
    await page.click('.zhenfa-entry')
    await page.click('.nav-item[data-id="qxc"]')
    await page.locator('.records-header').waitFor()
    await page.waitForTimeout(300)
    assert.equal(await count(page, '#zhenfaMatrix'), 0)
    await page.click('.zhenfa-entry')
    await page.waitForFunction(() => document.querySelectorAll('#zhenfaMatrix td').length === 252)
    assert.deepEqual(logs.filter((l) => l.type === 'pageerror'), [])
    await page.close()
  })
})
