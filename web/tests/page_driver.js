// Drives the built page in headless Chromium (Debian's, on its software WebGL 2) through
// playwright-core, as a player's fingers do: real touch events on the canvas. What the game
// does is read from its log (the page writes it to the console) and from the page's read-only
// queries (where a widget is and what it says, an object's position and published values).
// The page's tests (page.test.js) and its figures (measure.js) share it.
'use strict';
const http = require('node:http');
const fs = require('node:fs');
const path = require('node:path');
const { chromium } = require(process.env.LC_PLAYWRIGHT || 'playwright-core');

const pageDir = process.env.LC_WEB_PAGE;
const kViewport = { width: 1280, height: 720 };
const kTypes = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream' };

let lastLines = [];  // the newest page's console, shown when a wait times out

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

// The loopback server and the browser; `stop` ends both.
async function start() {
  if (!pageDir || !fs.existsSync(path.join(pageDir, 'lastcircle.wasm'))) throw new Error('LC_WEB_PAGE names no built page');
  const server = http.createServer(serve);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  const browser = await chromium.launch({
    executablePath: process.env.LC_CHROMIUM || '/usr/bin/chromium',
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', '--no-sandbox'],
  });
  const stop = async () => {
    await browser.close();
    server.close();
  };
  return { base, browser, stop };
}

// A page of its own (its own storage unless `context` is given), its console lines kept.
async function open(session, options = {}) {
  const context = options.context || (await session.browser.newContext({ viewport: kViewport, hasTouch: true }));
  const page = await context.newPage();
  const lines = [];
  lastLines = lines;
  page.on('console', (m) => lines.push({ type: m.type(), text: m.text() }));
  page.on('pageerror', (e) => lines.push({ type: 'error', text: 'page error: ' + e.message }));
  if (options.init) await page.addInitScript(options.init);
  const base = session.base;
  await page.goto(`${base}/index.html?switch-host=${base}&iplookup-host=${base}` + (options.query || ''));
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

async function ask(p, query, name) {
  const json = await p.page.evaluate(([q, n]) => (window.lastcircleAsk ? lastcircleAsk(q, n) : ''), [query, name]);
  return json ? JSON.parse(json) : null;
}
const widget = (p, name) => ask(p, 'lc_widget', name);
const object = (p, name) => ask(p, 'lc_object', name);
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
  await touchEvent(p, 'touchStart', [{ x: w.x, y: w.y, id: 1 }]);
  await frames(p, 2);
  await touchEvent(p, 'touchEnd', []);
  await frames(p, 2);
  return w;
}

// From the start scene into the match, until the jump can be taken.
async function toMenu(p) {
  await tap(p, 'Background/StartGame');
  await waitWidget(p, 'MainUI');
}
async function toPlane(p) {
  await tap(p, 'Background/Panel/StartGame');
  await until('the plane', async () => ((await object(p, 'PlaneDirector')) || { values: {} }).values.isFreefall === 0, 20000);
  // The loading screen covers the match for its first seconds.
  await until('the loading screen to go', async () => !(await widget(p, 'LoadingUI')), 10000);
}

module.exports = { start, open, errors, until, widget, object, waitWidget, waitLog, frames, touchEvent, tap, toMenu, toPlane };
