// The page inside a host (stub host objects): start-up order, the data-sync
// indicator, the update star and menu.
import { describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { join } from 'node:path'
import {
  SEVEN_GAMES,
  commandNames,
  count,
  heldCall,
  hostCalls,
  screenshot,
  settle,
  servedPage,
  shotDir,
  text,
} from './harness.mjs'

const { open: openTab } = servedPage()

const UPDATE = { available: true, version: '0.0.9', body: 'Faster sync\n  and fixes', date: null, url: 'http://127.0.0.1:9/kestrune-0.0.9.exe' }
const NO_UPDATE = { available: false, version: null, body: null, date: null, url: null }

const base = (extra = {}) => ({
  'plugin:app|version': { resolve: '0.0.8' },
  get_lottery_types: { resolve: SEVEN_GAMES },
  check_update_manual: { resolve: NO_UPDATE },
  check_data_update: { resolve: false },
  ...extra,
})

const indicator = (page) =>
  page.evaluate(() => {
    const el = document.querySelector('.data-status')
    if (!el) return null
    return { text: el.textContent, class: el.className, title: el.title, color: getComputedStyle(el).color }
  })

// Whether the indicator's glyph is drawn in a colour: a translucent glyph with
// smoothed edges mixes its colour with the grey badge behind it, and mixing
// with grey keeps how the channels stand above the lowest one. So a pixel is
// stretched until its lowest channel is 0 and its highest 255 before it is
// compared with the colour stretched the same way. Grey pixels (the badge,
// the page, the "v0.0.8" text) carry no colour and are left out. The window
// test (tests/window/check_window.sh) measures the same way.
const COLOURED = 24 // a pixel whose channels spread further apart carries colour
const NEAR = 60 // RGB distance of the stretched pixel and colour

// Screenshots the indicator (into the shot folder as `name`) and reads its
// pixels in a blank tab, where the PNG is drawn into a canvas: the number of
// coloured pixels, and how many of them show `rgb`.
const indicatorPixels = async (page, rgb, name) => {
  const png = await page.locator('.data-status').screenshot({ animations: 'disabled', path: join(shotDir, `${name}.png`) })
  const blank = await page.context().newPage()
  try {
    return await blank.evaluate(
      async ([src, colour, coloured, near]) => {
        const stretched = (rgb) => {
          const low = Math.min(...rgb)
          const spread = Math.max(...rgb) - low
          return rgb.map((v) => ((v - low) * 255) / spread)
        }
        const image = new Image()
        image.src = src
        await image.decode()
        const canvas = document.createElement('canvas')
        canvas.width = image.width
        canvas.height = image.height
        const context = canvas.getContext('2d')
        context.drawImage(image, 0, 0)
        const { data } = context.getImageData(0, 0, image.width, image.height)
        const target = stretched(colour)
        let count = 0
        let showing = 0
        for (let i = 0; i < data.length; i += 4) {
          const pixel = [data[i], data[i + 1], data[i + 2]]
          if (Math.max(...pixel) - Math.min(...pixel) <= coloured) continue
          count++
          const [r, g, b] = stretched(pixel)
          if (Math.hypot(r - target[0], g - target[1], b - target[2]) <= near) showing++
        }
        return { coloured: count, showing }
      },
      [`data:image/png;base64,${png.toString('base64')}`, rgb, COLOURED, NEAR],
    )
  } finally {
    await blank.close()
  }
}

const waitIndicator = (page, cls) =>
  page.waitForFunction((c) => document.querySelector('.data-status')?.classList.contains(c), cls)

const waitNoIndicator = (page) => page.waitForFunction(() => !document.querySelector('.data-status'))

// How long the indicator showed `cls` before it went, by the page's clock.
const shownFor = async (page, cls) => {
  const changes = await page.evaluate(() => window.__indicator)
  const shown = changes.findIndex((c) => c.cls === `data-status ${cls}`)
  const gone = changes.findIndex((c, i) => i > shown && c.cls === null)
  assert.ok(shown >= 0 && gone > shown, JSON.stringify(changes))
  return changes[gone].at - changes[shown].at
}

describe('start-up', () => {
  it('sends version, game list and update check at once, then download, then the data check', async () => {
    const { page, logs } = await openTab({
      ...base(),
      'plugin:app|version': { hold: true },
      get_lottery_types: { hold: true },
      check_update_manual: { hold: true },
      download_update: { hold: true },
    })
    const update = await heldCall(page, 'check_update_manual')
    await heldCall(page, 'plugin:app|version')
    await heldCall(page, 'get_lottery_types')
    assert.deepEqual(await commandNames(page), ['plugin:app|version', 'get_lottery_types', 'check_update_manual'])
    assert.deepEqual((await hostCalls(page)).map((c) => c.args), [{}, {}, {}])

    await settle(page, update, true, UPDATE)
    const download = await heldCall(page, 'download_update')
    assert.deepEqual((await hostCalls(page))[3], { cmd: 'download_update', args: { url: UPDATE.url } })
    await page.waitForTimeout(200)
    assert.equal((await commandNames(page)).includes('check_data_update'), false)
    assert.equal(await count(page, '.update-star'), 0)

    await settle(page, download, true, '/tmp/kestrune-0.0.9.exe')
    await page.locator('.update-star').waitFor()
    assert.deepEqual((await commandNames(page)).slice(3), ['download_update', 'check_data_update'])
    assert.equal(await page.getAttribute('.update-star', 'title'), '新版本可用')

    const shown = '{available: true, version: 0.0.9, body: Faster sync\n  and fixes, date: null, url: http://127.0.0.1:9/kestrune-0.0.9.exe}'
    assert.deepEqual(
      logs.filter((l) => l.text.startsWith('[Dashboard]')).map((l) => l.text),
      [
        '[Dashboard] Checking for updates...',
        `[Dashboard] Update check result: ${shown}`,
        `[Dashboard] Update available, downloading... ${shown}`,
        '[Dashboard] Starting download from: http://127.0.0.1:9/kestrune-0.0.9.exe',
        '[Dashboard] Download complete, saved to: /tmp/kestrune-0.0.9.exe',
      ],
    )
    await page.close()
  })

  for (const [what, rules, expectDownload] of [
    ['no update', { check_update_manual: { resolve: NO_UPDATE } }, false],
    ['an update without url', { check_update_manual: { resolve: { ...UPDATE, url: null } } }, false],
    ['a failed update check', { check_update_manual: { reject: 'HTTP 500' } }, false],
    ['a failed download', { check_update_manual: { resolve: UPDATE }, download_update: { reject: 'HTTP 404' } }, true],
  ]) {
    it(`runs the data check after ${what}, with no star`, async () => {
      const { page, logs } = await openTab(base(rules))
      await waitIndicator(page, 'uptodate')
      const names = await commandNames(page)
      assert.equal(names.includes('download_update'), expectDownload)
      assert.equal(names.at(-1), 'check_data_update')
      assert.equal(await count(page, '.update-star'), 0)
      if (what === 'a failed update check') {
        assert.ok(logs.some((l) => l.type === 'error' && l.text === '[Dashboard] Update check failed: HTTP 500'))
      }
      if (what === 'a failed download') {
        assert.ok(logs.some((l) => l.type === 'error' && l.text === '[Dashboard] Download failed: HTTP 404'))
      }
      await page.close()
    })
  }

  for (const [what, rule, badge] of [
    ['answers', { resolve: '0.0.8' }, 'v0.0.8'],
    ['rejects', { reject: 'Command plugin:app|version not allowed' }, 'vunknown'],
  ]) {
    it(`shows the version badge when the version command ${what}`, async () => {
      const { page } = await openTab(base({ 'plugin:app|version': rule }))
      await page.waitForFunction((b) => document.querySelector('.version-text')?.textContent === b, badge)
      await page.close()
    })
  }

  it('shows the message of a failed game list, with no sample games', async () => {
    const { page } = await openTab(base({ get_lottery_types: { reject: 'Could not find data.db' } }))
    await page.locator('.nav-item.empty').waitFor()
    assert.equal((await text(page, '.nav-item.empty')).replace(/\s+/g, ''), '📭Couldnotfinddata.db')
    assert.equal(await count(page, '.nav-item[data-id]'), 0)
    assert.equal(await count(page, '.badge'), 0)
    await screenshot(page, 'host-no-games')
    await page.close()
  })

  it('shows only the empty entry for an empty game list', async () => {
    const { page } = await openTab(base({ get_lottery_types: { resolve: [] } }))
    await page.locator('.nav-item.empty').waitFor()
    assert.equal((await text(page, '.nav-item.empty')).replace(/\s+/g, ''), '📭暂无数据')
    assert.equal(await count(page, '.nav-item[data-id]'), 0)
    await page.close()
  })
})

describe('data-sync indicator', () => {
  for (const [what, rule, cls, title, color] of [
    ['false', { resolve: false }, 'uptodate', '数据已是最新', 'rgb(76, 175, 80)'],
    ['true', { resolve: true }, 'updated', '数据已更新', 'rgb(33, 150, 243)'],
    ['a rejection', { reject: 'Command check_data_update not found' }, 'error', '数据更新检查失败', 'rgb(244, 67, 54)'],
  ]) {
    it(`shows the start-up data check answering ${what}`, async () => {
      const { page, logs } = await openTab(base({ check_data_update: rule }))
      await waitIndicator(page, cls)
      assert.deepEqual(await indicator(page), { text: '📊', class: `data-status ${cls}`, title, color })
      // The glyph itself is drawn in that colour, not just styled with it.
      const pixels = await indicatorPixels(page, color.match(/\d+/g).map(Number), `indicator-${cls}`)
      assert.ok(pixels.coloured >= 20 && pixels.showing >= 0.6 * pixels.coloured, `${cls}: ${JSON.stringify(pixels)}`)
      if (cls === 'error') {
        assert.ok(logs.some((l) => l.type === 'error' && l.text.startsWith('[Dashboard] Data update check failed:')))
      }
      if (cls === 'updated') {
        // Still shown 3.5 s after it appeared, gone 3 s later.
        await waitNoIndicator(page)
        const shown = await shownFor(page, cls)
        assert.ok(shown >= 3500 && shown <= 6500, `shown for ${shown} ms`)
      }
      if (cls === 'uptodate') {
        await page.waitForTimeout(5500)
        assert.equal((await indicator(page)).class, 'data-status uptodate')
      }
      await page.close()
    })
  }

  it('runs a forced update on a click, spins meanwhile, then reloads the game list', async () => {
    const { page } = await openTab({
      ...base(),
      get_lottery_types: [{ resolve: SEVEN_GAMES }, { resolve: SEVEN_GAMES.map((g) => ({ ...g, total_count: 1234 })) }],
      get_lottery_records: { pages: { ssq: 45 } },
      force_data_update: { hold: true },
    })
    await waitIndicator(page, 'uptodate')
    await page.click('.nav-item[data-id="ssq"]')
    await page.locator('.el-table__body tr').first().waitFor()
    const recordsBefore = (await commandNames(page)).filter((n) => n === 'get_lottery_records').length

    await page.click('.data-status')
    const force = await heldCall(page, 'force_data_update')
    assert.deepEqual(await indicator(page), {
      text: '🔄',
      class: 'data-status syncing',
      title: '数据更新中',
      color: 'rgba(255, 255, 255, 0.7)',
    })
    await page.click('.data-status', { force: true })
    assert.equal((await commandNames(page)).filter((n) => n === 'force_data_update').length, 1)
    assert.match(await page.$eval('.data-status', (el) => getComputedStyle(el).animationName), /spin/)

    await settle(page, force, true, true)
    await waitIndicator(page, 'updated')
    assert.equal((await indicator(page)).title, '数据已更新，请刷新页面')
    await page.waitForFunction(() => document.querySelector('.nav-item[data-id="ssq"] .badge')?.textContent === '1,234')
    assert.equal((await commandNames(page)).filter((n) => n === 'get_lottery_records').length, recordsBefore)
    await waitNoIndicator(page)
    await page.close()
  })

  it('hides the indicator for good after a forced update that answers false', async () => {
    const { page } = await openTab(base({ force_data_update: { resolve: false } }))
    await waitIndicator(page, 'uptodate')
    await page.click('.data-status')
    await waitNoIndicator(page)
    await page.waitForTimeout(300)
    assert.equal(await indicator(page), null)
    await page.close()
  })

  it('shows a failed forced update in red and retries on the next click', async () => {
    const { page, logs } = await openTab({
      ...base({ check_data_update: { reject: 'offline' } }),
      force_data_update: [{ reject: 'Failed to fetch: timeout' }, { resolve: false }],
    })
    await waitIndicator(page, 'error')
    await page.click('.data-status')
    await page.waitForFunction(() => document.querySelector('.data-status')?.title === '数据更新失败')
    assert.ok(logs.some((l) => l.type === 'error' && l.text === '[Dashboard] Force data update failed: Failed to fetch: timeout'))
    await page.click('.data-status')
    await waitNoIndicator(page)
    assert.equal((await commandNames(page)).filter((n) => n === 'force_data_update').length, 2)
    await page.close()
  })
  it('keeps a failed forced update on screen after the start-up check\'s hiding time', async () => {
    const { page } = await openTab(base({ check_data_update: { resolve: true }, force_data_update: { reject: 'HTTP 503' } }))
    await waitIndicator(page, 'updated')
    await page.click('.data-status')
    await waitIndicator(page, 'error')
    await page.waitForTimeout(5500)
    assert.equal((await indicator(page))?.title, '数据更新失败')
    await page.close()
  })
})

describe('update star and menu', () => {
  const withUpdate = (install) =>
    base({
      check_update_manual: { resolve: UPDATE },
      download_update: { resolve: '/tmp/kestrune-0.0.9.exe' },
      install_update: install,
    })

  it('opens and closes with the star, the close button and clicks outside it', async () => {
    const { page, logs } = await openTab(withUpdate({ resolve: null }))
    await page.locator('.update-star').waitFor()
    const menuOpen = async () => (await count(page, '.update-menu')) === 1
    const waitClosed = () => page.locator('.update-menu').waitFor({ state: 'detached' })

    await page.click('.update-star')
    assert.equal(await menuOpen(), true)
    assert.equal(await text(page, '.menu-title'), '新版本已准备好')
    assert.equal(await text(page, '.menu-version'), 'v0.0.9')
    assert.equal(await page.$eval('.menu-notes', (el) => el.textContent), 'Faster sync\n  and fixes')
    assert.equal(await text(page, '.install-button'), '立即安装')
    await screenshot(page, 'host-update-menu')

    await page.click('.update-star')
    await waitClosed()

    await page.click('.update-star')
    await page.click('.menu-notes')
    assert.equal(await menuOpen(), true)
    await page.click('.welcome-card h1')
    await waitClosed()

    await page.click('.update-star')
    await page.click('.menu-close')
    await waitClosed()
    assert.equal(logs.filter((l) => l.text === '[Dashboard] Toggle menu').length, 5)
    await page.close()
  })

  it('keeps the menu open after a failed install and closes it after a started one', async () => {
    const { page, logs } = await openTab(withUpdate([{ hold: true }, { resolve: null }]))
    await page.locator('.update-star').waitFor()
    await page.click('.update-star')
    await page.click('.install-button')
    const install = await heldCall(page, 'install_update')
    assert.deepEqual((await hostCalls(page)).at(-1), {
      cmd: 'install_update',
      args: { installerPath: '/tmp/kestrune-0.0.9.exe' },
    })
    assert.equal(await text(page, '.install-button'), '安装中...')
    assert.equal(await page.isDisabled('.install-button'), true)

    await settle(page, install, false, 'Failed to start installer: denied')
    await page.waitForFunction(() => document.querySelector('.install-button')?.textContent.trim() === '立即安装')
    assert.equal(await count(page, '.update-menu'), 1)
    assert.ok(logs.some((l) => l.type === 'error' && l.text === '[Dashboard] Installation failed: Failed to start installer: denied'))

    await page.click('.install-button')
    await page.locator('.update-menu').waitFor({ state: 'detached' })
    assert.ok(logs.some((l) => l.text === '[Dashboard] Installation started'))
    assert.ok(logs.some((l) => l.text === '[Dashboard] Installing update from: /tmp/kestrune-0.0.9.exe'))
    assert.equal(await count(page, '.update-star'), 1)
    await page.close()
  })
})
