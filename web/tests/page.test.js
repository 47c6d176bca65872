// The page in headless Chromium (Debian's, on its software WebGL 2), driven through
// playwright-core as a player's fingers drive it: real touch events on the canvas. What the
// game does is read from its log (the page writes it to the console) and from the page's
// read-only queries (where a widget is and what it says, an object's published values).
//
// Run by `scripts/web --test`: node --test web/tests/page.test.js, with LC_WEB_PAGE naming the
// built page's folder and LC_PLAYWRIGHT the playwright-core module.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert');
const http = require('node:http');
const fs = require('node:fs');
const path = require('node:path');
const { chromium } = require(process.env.LC_PLAYWRIGHT || 'playwright-core');

const pageDir = process.env.LC_WEB_PAGE;
const chromiumPath = process.env.LC_CHROMIUM || '/usr/bin/chromium';
const kViewport = { width: 1280, height: 720 };
const kTypes = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream' };

let server, base, browser;
let lastLines = [];
let match = null;  // the page the first test left in the match's free fall  // the newest page's console, shown when a wait times out

// The page's files, and the two remote files the game asks for at start (the remote switch
// file and the IP lookup), as a QA server on this machine answers them.
function serve(req, res) {
  const url = new URL(req.url, 'http://localhost');
  if (url.pathname === '/NorraAD/qorvusta.txt') return send(res, 200, 'text/plain', '{"oppo": true, "vivo": true, "hw": true}');
  if (url.pathname === '/getIp') return send(res, 200, 'application/json', '{"ip":"127.0.0.1","city":"深圳"}');
  const name = path.basename(url.pathname === '/' ? 'index.html' : url.pathname);
  const file = path.join(pageDir, name);
  if (!fs.existsSync(file)) return send(res, 404, 'text/plain', 'not found');
  send(res, 200, kTypes[path.extname(name)] || 'application/octet-stream', fs.readFileSync(file));
}
function send(res, status, type, body) {
  res.writeHead(status, { 'Content-Type': type, 'Cache-Control': 'no-store' });
  res.end(body);
}

before(async () => {
  assert.ok(pageDir && fs.existsSync(path.join(pageDir, 'lastcircle.wasm')), 'LC_WEB_PAGE names the built page');
  server = http.createServer(serve);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${server.address().port}`;
  browser = await chromium.launch({
    executablePath: chromiumPath,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', '--no-sandbox'],
  });
});

after(async () => {
  if (match) await match.context.close();
  if (browser) await browser.close();
  if (server) server.close();
});

// A page of its own (its own storage unless `context` is given), its console lines kept.
async function open(options = {}) {
  const context = options.context || (await browser.newContext({ viewport: kViewport, hasTouch: true }));
  const page = await context.newPage();
  const lines = [];
  lastLines = lines;
  page.on('console', (m) => lines.push({ type: m.type(), text: m.text() }));
  page.on('pageerror', (e) => lines.push({ type: 'error', text: 'page error: ' + e.message }));
  if (options.init) await page.addInitScript(options.init);
  const query = `?switch-host=${base}&iplookup-host=${base}` + (options.query || '');
  await page.goto(base + '/index.html' + query);
  const touch = await context.newCDPSession(page);
  return { context, page, lines, touch };
}

const errors = (lines) => lines.filter((l) => l.type === 'error').map((l) => l.text);

async function until(what, check, ms) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end)
      throw new Error('timed out waiting for ' + what + '; the page said last:\n' + lastLines.slice(-15).map((l) => l.text).join('\n'));
    await new Promise((r) => setTimeout(r, 50));
  }
}

async function widget(p, name) {
  const json = await p.page.evaluate((n) => (window.Module && Module.calledRun ? Module.ccall('lc_widget', 'string', ['string'], [n]) : ''), name);
  return json ? JSON.parse(json) : null;
}
async function object(p, name) {
  const json = await p.page.evaluate((n) => (window.Module && Module.calledRun ? Module.ccall('lc_object', 'string', ['string'], [n]) : ''), name);
  return json ? JSON.parse(json) : null;
}
const waitWidget = (p, name, ms = 15000) => until('widget ' + name, () => widget(p, name), ms);
const waitLog = (p, text, ms = 15000) => until('log line "' + text + '"', () => p.lines.find((l) => l.text.includes(text)), ms);
const frames = (p, n) => p.page.evaluate((k) => new Promise((done) => {
  const step = () => (k-- <= 0 ? done() : requestAnimationFrame(step));
  requestAnimationFrame(step);
}), n);

// Fingers on the touch screen (the DevTools protocol's touch events: what a phone's browser
// gives the page). `points` are {x, y, id} in CSS pixels.
const touchEvent = (p, type, points) => p.touch.send('Input.dispatchTouchEvent', { type, touchPoints: points });
async function tap(p, name) {
  const w = await waitWidget(p, name);
  const point = { x: w.x, y: w.y, id: 1 };
  await touchEvent(p, 'touchStart', [point]);
  await frames(p, 2);
  await touchEvent(p, 'touchEnd', []);
  await frames(p, 2);
  return w;
}

// The start scene's picture as RGBA rows, decoded by the browser from a screenshot.
async function screenPixels(p) {
  const png = (await p.page.screenshot()).toString('base64');
  const decoder = await p.context.newPage();
  const pixels = await decoder.evaluate(async (data) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + data;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    return { width: img.width, height: img.height, data: Array.from(g.getImageData(0, 0, img.width, img.height).data) };
  }, png);
  await decoder.close();
  return pixels;
}
function brightIn(pixels, x0, y0, x1, y1) {
  let bright = 0, all = 0;
  for (let y = Math.max(0, Math.floor(y0)); y < Math.min(pixels.height, y1); ++y)
    for (let x = Math.max(0, Math.floor(x0)); x < Math.min(pixels.width, x1); ++x) {
      const i = 4 * (y * pixels.width + x);
      if (pixels.data[i] > 180 && pixels.data[i + 1] > 180 && pixels.data[i + 2] > 180) ++bright;
      ++all;
    }
  return all ? bright / all : 0;
}

// The start scene follows the boot's advice page; its button leads to the main menu.
async function toMenu(p) {
  await tap(p, 'Background/StartGame');
  await waitWidget(p, 'MainUI');
}

test('the page starts with no console error, draws the title, and plays into the free fall by touch', async () => {
  const t0 = performance.now();
  const p = await open();
  const title = await waitWidget(p, 'StartUI/Background/Title', 20000);
  await frames(p, 3);
  const first = await waitLog(p, 'first frame');
  console.log('# ' + first.text + ', title after ' + Math.round(performance.now() - t0) + ' ms');

  // The title's letters are light on the dark background, inside the title's box only.
  const pixels = await screenPixels(p);
  const inTitle = brightIn(pixels, title.x - title.width / 2, title.y - title.height / 2, title.x + title.width / 2, title.y + title.height / 2);
  const belowTitle = brightIn(pixels, title.x - title.width / 2, title.y + title.height, title.x + title.width / 2, title.y + 1.5 * title.height);
  assert.ok(inTitle > 0.01, `the title's box holds its letters (${(100 * inTitle).toFixed(1)} % light pixels)`);
  assert.ok(belowTitle < 0.005, `below the title the background is plain (${(100 * belowTitle).toFixed(1)} % light pixels)`);

  await toMenu(p);
  assert.equal((await widget(p, 'Background/CoinPanel/CoinText')).text, '0');
  await tap(p, 'Background/Panel/StartGame');
  // The plane flies until the jump button is tapped; then the player falls.
  const director = (o) => (o || { values: {} }).values;
  const boarded = await until('the plane', async () => director(await object(p, 'PlaneDirector')).isFreefall === 0 && (await object(p, 'PlaneDirector')), 20000);
  await frames(p, 10);
  const flown = await object(p, 'PlaneDirector');
  assert.notEqual(flown.values.planeZ, boarded.values.planeZ, 'the plane moves');
  assert.equal(flown.values.isFreefall, 0, 'nobody jumps before the button is tapped');
  // The loading screen covers the match for its first seconds.
  await until('the loading screen to go', async () => !(await widget(p, 'LoadingUI')), 10000);
  await tap(p, 'freefall_btn');
  await waitLog(p, '落体时间', 5000);
  await until('the player falling', async () => director(await object(p, 'Player')).isFreefall === 1, 5000);
  assert.deepEqual(errors(p.lines), []);
  p.landed = until('the landing', async () => director(await object(p, 'Player')).isGrounded === 1, 90000).catch((e) => e);
  match = p;
});

test('two fingers at once in the match: the stick moves the character while the look area turns the view', async (t) => {
  if (!match) return t.skip('no match was reached');
  const p = match;
  const landed = await p.landed;
  if (landed instanceof Error) throw landed;
  await frames(p, 10);
  const stick = await waitWidget(p, 'movement_btn');
  const look = await waitWidget(p, 'LookArea');
  const before = await object(p, 'Player');
  const view = await object(p, 'KitCamera');
  // The stick's finger goes down first and stays; the look finger joins it and drags right.
  await touchEvent(p, 'touchStart', [{ x: stick.x, y: stick.y, id: 1 }]);
  await frames(p, 2);
  await touchEvent(p, 'touchStart', [{ x: stick.x, y: stick.y - 5, id: 1 }, { x: look.x, y: look.y, id: 2 }]);
  for (let i = 1; i <= 20; ++i) {
    await touchEvent(p, 'touchMove', [{ x: stick.x, y: stick.y - stick.height / 2, id: 1 }, { x: look.x + 8 * i, y: look.y, id: 2 }]);
    await frames(p, 1);
  }
  await frames(p, 10);
  const moved = await object(p, 'Player');
  const turned = await object(p, 'KitCamera');
  await touchEvent(p, 'touchEnd', []);
  const distance = Math.hypot(moved.position[0] - before.position[0], moved.position[2] - before.position[2]);
  const yaw = (f) => Math.atan2(f[0], f[2]);
  let turn = Math.abs(yaw(turned.forward) - yaw(view.forward));
  if (turn > Math.PI) turn = 2 * Math.PI - turn;
  assert.ok(distance > 0.5, `the character moved (${distance.toFixed(2)} m)`);
  assert.ok(turn > 0.1, `the view turned (${turn.toFixed(2)} rad)`);
  assert.deepEqual(errors(p.lines), []);
  await p.context.close();
  match = null;
});

test('coins credited survive a reload of the page', async () => {
  const context = await browser.newContext({ viewport: kViewport, hasTouch: true });
  const p = await open({ context });
  await toMenu(p);
  await tap(p, 'Background/CoinPanel/Add');
  await tap(p, 'PromptWnd/ConfirmBtn');
  await until('100 coins', async () => (await widget(p, 'Background/CoinPanel/CoinText')).text === '100', 5000);
  // Stored in IndexedDB once the write is synced.
  await p.page.waitForTimeout(500);
  const lines = p.lines.length;
  await p.page.reload();
  await until('the reloaded game', () => p.lines.slice(lines).find((l) => l.text.includes('first frame')), 20000);
  await toMenu(p);
  assert.equal((await widget(p, 'Background/CoinPanel/CoinText')).text, '100');
  assert.deepEqual(errors(p.lines), []);
  await context.close();
});

test('a browser without WebGL 2 gets a page that says so, not a blank canvas', async () => {
  const p = await open({
    init: () => {
      const get = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === 'webgl2' ? null : get.call(this, kind, ...rest);
      };
    },
  });
  const refused = p.page.locator('#refused');
  await refused.waitFor({ state: 'visible', timeout: 5000 });
  assert.match(await refused.innerText(), /this browser cannot run WebGL 2/i);
  assert.equal(await p.page.locator('#canvas').isVisible(), false);
  assert.equal(await p.page.evaluate(() => typeof window.Module), 'undefined', 'the game was not loaded');
  await p.context.close();
});
