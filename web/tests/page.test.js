// The page's tests in headless Chromium: it starts clean and plays by touch, two fingers at
// once steer and look, stored progress survives a reload, and a browser without WebGL 2 is told.
//
// Run by `scripts/web --test`: node --test web/tests/page.test.js, with LC_WEB_PAGE naming the
// built page's folder and LC_PLAYWRIGHT the playwright-core module.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert');
const d = require('./page_driver');
const { errors, until, widget, object, waitWidget, waitLog, frames, touchEvent, tap, toMenu } = d;

let session;
let match = null;  // the page the first test left in the match's free fall

before(async () => { session = await d.start(); });
after(async () => {
  if (match) await match.context.close();
  if (session) await session.stop();
});
const open = (options) => d.open(session, options);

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
// The share of pixels within `box` (centre and size) whose colour is near `color` (0…1 RGB),
// and the share of them in the rest of the picture.
function colourShares(pixels, box, color) {
  const near = (i) => Math.abs(pixels.data[i] - 255 * color[0]) < 40 && Math.abs(pixels.data[i + 1] - 255 * color[1]) < 40 &&
                      Math.abs(pixels.data[i + 2] - 255 * color[2]) < 40;
  const x0 = box.x - box.width / 2, x1 = box.x + box.width / 2, y0 = box.y - box.height / 2, y1 = box.y + box.height / 2;
  let inside = 0, insideAll = 0, outside = 0, outsideAll = 0;
  for (let y = 0; y < pixels.height; ++y)
    for (let x = 0; x < pixels.width; ++x) {
      const hit = near(4 * (y * pixels.width + x));
      if (x >= x0 && x < x1 && y >= y0 && y < y1) { inside += hit; ++insideAll; } else { outside += hit; ++outsideAll; }
    }
  return { inside: inside / Math.max(1, insideAll), outside: outside / Math.max(1, outsideAll) };
}

test('the page starts with no console error, draws the title, and plays into the free fall by touch', async () => {
  const t0 = performance.now();
  const p = await open();
  const title = await waitWidget(p, 'StartUI/Background/Title', 20000);
  await frames(p, 3);
  const first = await waitLog(p, 'first frame');
  console.log('# ' + first.text + ', title after ' + Math.round(performance.now() - t0) + ' ms');

  // The title's letters, in the title's colour, stand in the title's box: far more of its
  // pixels have that colour than of the rest of the picture.
  const pixels = await screenPixels(p);
  const shares = colourShares(pixels, title, title.color);
  const said = `${(100 * shares.inside).toFixed(1)} % in the title's box, ${(100 * shares.outside).toFixed(2)} % elsewhere`;
  assert.ok(shares.inside > 0.005, `the title's box holds its letters (${said})`);
  assert.ok(shares.inside > 5 * shares.outside, `the title's colour is where the title is (${said})`);

  await toMenu(p);
  assert.equal((await widget(p, 'Background/CoinPanel/CoinText')).text, '0');
  await d.toPlane(p);
  // The plane flies until the jump button is tapped; then the player falls.
  const director = (o) => (o || { values: {} }).values;
  const boarded = await object(p, 'PlaneDirector');
  await frames(p, 10);
  const flown = await object(p, 'PlaneDirector');
  assert.notEqual(flown.values.planeZ, boarded.values.planeZ, 'the plane moves');
  assert.equal(flown.values.isFreefall, 0, 'nobody jumps before the button is tapped');
  await tap(p, 'freefall_btn');
  await waitLog(p, '落体时间', 5000);
  await until('the player falling', async () => director(await object(p, 'Player')).isFreefall === 1, 5000);
  assert.deepEqual(errors(p.lines), []);
  match = p;
});

test('two fingers at once in the free fall: the stick steers the character while the look area turns the view', async (t) => {
  if (!match) return t.skip('no match was reached');
  const p = match;
  const stick = await waitWidget(p, 'movement_btn');
  const look = await waitWidget(p, 'LookArea');
  const before = await object(p, 'KitCamera');
  // The stick's finger goes down first and stays, pushed forward; the look finger joins it
  // and drags to the right.
  await touchEvent(p, 'touchStart', [{ x: stick.x, y: stick.y, id: 1 }]);
  await frames(p, 2);
  await touchEvent(p, 'touchStart', [{ x: stick.x, y: stick.y - 5, id: 1 }, { x: look.x, y: look.y, id: 2 }]);
  let pushed = 0;
  for (let i = 1; i <= 15; ++i) {
    await touchEvent(p, 'touchMove', [{ x: stick.x, y: stick.y - stick.height / 2, id: 1 }, { x: look.x + 10 * i, y: look.y, id: 2 }]);
    await frames(p, 1);
    pushed = Math.max(pushed, (await object(p, 'Player')).values.moveV);
  }
  const after = await object(p, 'KitCamera');
  await touchEvent(p, 'touchEnd', []);
  await frames(p, 2);
  const released = (await object(p, 'Player')).values.moveV;
  let turn = Math.abs(after.values.yaw - before.values.yaw) % 360;
  if (turn > 180) turn = 360 - turn;
  assert.ok(pushed > 0.5, `the character's input reads the stick pushed forward (${pushed.toFixed(2)})`);
  assert.ok(Math.abs(released) < 0.1, `and back at rest once the finger lifts (${released.toFixed(2)})`);
  assert.ok(turn > 2, `the view turned with the look finger (${turn.toFixed(1)} degrees of yaw)`);
  assert.deepEqual(errors(p.lines), []);
  await p.context.close();
  match = null;
});

test('coins credited survive a reload of the page', async () => {
  const context = await session.browser.newContext({ viewport: { width: 1280, height: 720 }, hasTouch: true });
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
