// The built page opened in a plain browser: no host objects, mock data only.
import { describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { count, screenshot, servedPage, text } from './harness.mjs'

const { open: openTab } = servedPage()

describe('web mode', () => {
  it('shows the document, the mock games, the web badge and never an indicator or star', async () => {
    const { page, logs } = await openTab()
    await page.locator('.nav-item[data-id="p5"]').waitFor()

    assert.equal(await page.title(), 'Kestrune')
    assert.equal(await page.getAttribute('html', 'lang'), 'en')
    assert.equal(await page.locator('body > *').count(), 1)
    assert.equal(await page.locator('body > #app').count(), 1)
    assert.equal(await page.evaluate(() => getComputedStyle(document.body).margin), '0px')

    const games = await page.$$eval('.nav-item[data-id]', (items) =>
      items.map((i) => [i.dataset.id, i.querySelector('.badge')?.textContent]),
    )
    assert.deepEqual(games, [
      ['fc3d', '8,556'],
      ['qxc', '3,305'],
      ['ssq', '3,418'],
      ['dlt', '2,837'],
      ['kl8', '1,869'],
      ['p3', '7,519'],
      ['p5', '7,523'],
    ])
    assert.equal(await text(page, '.version-badge'), 'vweb')
    assert.equal(await text(page, '.welcome-card h1'), '欢迎使用彩票历史数据分析系统')
    await screenshot(page, 'web-welcome')

    await page.click('.nav-item[data-id="kl8"]')
    await page.locator('.el-table__body tr').first().waitFor()
    assert.equal(await text(page, '.records-header h1'), '快乐8 历史数据分析')
    assert.deepEqual(await page.$$eval('.el-table__body-wrapper tbody tr td:first-child', (c) => c.map((x) => x.textContent)), [
      '2024001',
      '2024002',
    ])
    assert.match(await text(page, '.page-info'), /共 2 条记录/)

    await page.waitForTimeout(1000)
    assert.equal(await count(page, '.data-status'), 0)
    assert.equal(await count(page, '.update-star'), 0)
    assert.deepEqual(
      logs.filter((l) => l.text.startsWith('[Dashboard]')),
      [],
    )
    await screenshot(page, 'web-kl8')
    await page.close()
  })

  it('stacks the sidebar above the main area on a narrow screen', async () => {
    const { page } = await openTab()
    await page.setViewportSize({ width: 700, height: 900 })
    await page.locator('.nav-item[data-id="ssq"]').click()
    await page.locator('.lottery-ball').first().waitFor()
    const layout = await page.evaluate(() => ({
      dashboard: getComputedStyle(document.querySelector('.dashboard')).flexDirection,
      search: getComputedStyle(document.querySelector('.search-bar')).flexDirection,
      ball: getComputedStyle(document.querySelector('.lottery-ball')).width,
      badge: getComputedStyle(document.querySelector('.version-badge')).fontSize,
    }))
    assert.deepEqual(layout, { dashboard: 'column', search: 'column', ball: '28px', badge: '10px' })
    await screenshot(page, 'web-narrow')
    await page.close()
  })
})
