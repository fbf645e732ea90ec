// Shared pieces of the browser tests: a static server for the built page on
// 127.0.0.1, Debian's Chromium in a throw-away profile, stub host objects and
// a folder for screenshots.
import { after, before } from 'node:test'
import { createServer } from 'node:http'
import { mkdtemp, mkdir, readFile, rm } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { extname, join, normalize, resolve, sep } from 'node:path'
import { fileURLToPath } from 'node:url'
import { chromium } from 'playwright-core'

const webRoot = resolve(fileURLToPath(new URL('../..', import.meta.url)))
export const distDir = resolve(process.env.PAGE_DIST ?? join(webRoot, 'dist'))
export const shotDir = resolve(process.env.PAGE_SHOTS ?? join(webRoot, '..', 'test-output', 'page'))

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
}

export async function serveDist() {
  const server = createServer(async (req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname)
    const file = normalize(join(distDir, path === '/' ? 'index.html' : path))
    if (!file.startsWith(distDir + sep)) {
      res.writeHead(403).end()
      return
    }
    try {
      const body = await readFile(file)
      res.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream' })
      res.end(body)
    } catch {
      res.writeHead(404).end()
    }
  })
  await new Promise((done) => server.listen(0, '127.0.0.1', done))
  const url = `http://127.0.0.1:${server.address().port}/`
  return { url, close: () => new Promise((done) => server.close(done)) }
}

export async function launchBrowser() {
  const profile = await mkdtemp(join(tmpdir(), 'tallyvane-page-'))
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    viewport: { width: 1200, height: 800 },
    locale: 'en-US',
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  })
  // Every wait is for a state, never for a time; a slow or busy machine only
  // makes the waits longer.
  context.setDefaultTimeout(120_000)
  context.setDefaultNavigationTimeout(120_000)
  return {
    context,
    close: async () => {
      await context.close()
      await rm(profile, { recursive: true, force: true })
    },
  }
}

// Taken once the page's transitions have run out (endless ones, such as a
// spinner, aside).
export async function screenshot(page, name) {
  await page.waitForFunction(() =>
    document
      .getAnimations()
      .every((a) => a.playState !== 'running' || a.effect?.getComputedTiming().iterations === Infinity),
  )
  await mkdir(shotDir, { recursive: true })
  await page.screenshot({ path: join(shotDir, `${name}.png`) })
}

// Runs in the page before its scripts. `scenario` maps a command name to a
// rule, or to a list of rules used one per call (the last one repeats):
// { resolve: value }, { reject: text }, { hold: true } (answered later by the
// test through window.__host.settle) or { pages: { code: count }, numbers:
// { code: [...] } } for generated record pages. Commands it does not name
// reject as unknown.
export function installHostStub(scenario) {
  const calls = []
  const held = []
  const uses = {}
  const makePage = ({ pages: counts, numbers = {} }, args) => {
    const total = counts[args.lotteryType] ?? 0
    const totalPages = Math.ceil(total / args.pageSize)
    const first = (args.page - 1) * args.pageSize
    const data = []
    for (let i = first; i < Math.min(first + args.pageSize, total); i++) {
      const n = args.sortDesc ? total - i : i + 1
      data.push({
        period: `2024${String(n).padStart(3, '0')}`,
        numbers: numbers[args.lotteryType] ?? [1, 2, 3, 4, 5, 6, 7],
        draw_date: `2024-01-${String((n % 28) + 1).padStart(2, '0')}`,
        total_sales: String(1000 + n),
      })
    }
    return { data, page: args.page, page_size: args.pageSize, total, total_pages: totalPages }
  }
  window.__host = {
    calls,
    held,
    settle(index, ok, value) {
      const entry = held[index]
      if (ok) entry.resolve(value)
      else entry.reject(value)
    },
  }
  window.hostApiObject = {}
  window.hostIpcObject = {
    invoke(cmd, args = {}, options) {
      calls.push({ cmd, args })
      let rule = scenario[cmd]
      if (Array.isArray(rule)) {
        const n = uses[cmd] ?? 0
        uses[cmd] = n + 1
        rule = rule[Math.min(n, rule.length - 1)]
      }
      if (rule === undefined) return Promise.reject(`Command ${cmd} not found`)
      if (rule.hold) {
        return new Promise((resolve, reject) => held.push({ cmd, args, resolve, reject }))
      }
      if (rule.reject !== undefined) return Promise.reject(rule.reject)
      if (rule.pages) return Promise.resolve(makePage(rule, args))
      return Promise.resolve(rule.resolve)
    },
  }
}

// Runs in the page before its scripts: notes each change of the data-sync
// indicator's class (null when it is gone) with the page's own clock, so a
// test can time the indicator without its own, later view of it.
export function recordIndicator() {
  const changes = []
  window.__indicator = changes
  let last
  const note = () => {
    const cls = document.querySelector('.data-status')?.className ?? null
    if (cls !== last) changes.push({ at: performance.now(), cls: (last = cls) })
  }
  new MutationObserver(note).observe(document, { subtree: true, childList: true, attributes: true })
}

export async function openPage(browser, url, scenario) {
  const page = await browser.context.newPage()
  const logs = []
  page.on('console', (msg) => logs.push({ type: msg.type(), text: msg.text() }))
  page.on('pageerror', (err) => logs.push({ type: 'pageerror', text: String(err) }))
  if (scenario) await page.addInitScript(installHostStub, scenario)
  await page.addInitScript(recordIndicator)
  await page.goto(url)
  return { page, logs }
}

// Serves the page and starts the browser once for the calling test file;
// `open(scenario)` gives a fresh tab (with stub host objects when a scenario
// is given).
export function servedPage() {
  let server
  let browser
  before(async () => {
    server = await serveDist()
    browser = await launchBrowser()
  })
  after(async () => {
    await browser?.close()
    await server?.close()
  })
  return { open: (scenario) => openPage(browser, server.url, scenario) }
}

export const hostCalls = (page) => page.evaluate(() => window.__host.calls)
export const commandNames = async (page) => (await hostCalls(page)).map((c) => c.cmd)

// Waits until the stub holds `count` unanswered calls of `cmd`; gives the index
// of the newest one for window.__host.settle.
export async function heldCall(page, cmd, count = 1) {
  await page.waitForFunction(
    ([name, n]) => window.__host.held.filter((h) => h.cmd === name).length >= n,
    [cmd, count],
  )
  return page.evaluate(([name, n]) => {
    const held = window.__host.held
    let seen = 0
    for (let i = 0; i < held.length; i++) if (held[i].cmd === name && ++seen === n) return i
  }, [cmd, count])
}

export const settle = (page, index, ok, value) =>
  page.evaluate(([i, o, v]) => window.__host.settle(i, o, v), [index, ok, value])

export const text = (page, selector) => page.locator(selector).innerText()
export const count = (page, selector) => page.locator(selector).count()

export const SEVEN_GAMES = [
  { id: 'ssq', name: '双色球', total_count: 45 },
  { id: 'dlt', name: '大乐透', total_count: 30 },
  { id: 'fc3d', name: '福彩3D', total_count: 0 },
  { id: 'p3', name: '排列三', total_count: 0 },
  { id: 'p5', name: '排列五', total_count: 3 },
  { id: 'qxc', name: '七星彩', total_count: 1 },
  { id: 'kl8', name: '快乐8', total_count: 1 },
]
