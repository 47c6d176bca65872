// The page's figures in headless Chromium (scripts/web --measure): the time from navigation to
// the start scene's first frame (three loads), and the frames of a match (the view from the
// plane, then the free fall): the time of each frame's step (the engine's frame and its WebGL
// calls, on the page's thread) and the frames a second the browser shows.
'use strict';
const path = require('node:path');
const d = require('./page_driver');

// Each frame's step (the engine's frame with its drawing, as the page's frame loop times it),
// for `ms`.
const sample = (p, ms) => p.page.evaluate((ms) => new Promise((done) => {
  const times = [];
  const drawn = Module.onFrameDrawn;
  Module.onFrameDrawn = (stepMs) => { times.push(stepMs); drawn(stepMs); };
  const t0 = performance.now();
  setTimeout(() => {
    Module.onFrameDrawn = drawn;
    times.sort((a, b) => a - b);
    done({ frames: times.length, seconds: (performance.now() - t0) / 1000, median: times[times.length >> 1],
           p90: times[Math.floor(times.length * 0.9)] });
  }, ms);
}), ms);
const say = (what, s) => console.log(`${what}: ${s.frames} frames in ${s.seconds.toFixed(1)} s (${(s.frames / s.seconds).toFixed(1)} a second); ` +
  `a frame's step ${s.median.toFixed(1)} ms median, ${s.p90.toFixed(1)} ms at the 90th percentile`);

async function main() {
  const session = await d.start();
  const starts = [];
  for (let run = 0; run < 3; ++run) {
    const p = await d.open(session);
    const first = await d.waitLog(p, 'first frame', 30000);
    starts.push(Number(/first frame (\d+) ms/.exec(first.text)[1]));
    if (run < 2) { await p.context.close(); continue; }
    await d.toMenu(p);
    await d.toPlane(p);
    say('plane', await sample(p, 5000));
    await d.tap(p, 'freefall_btn');
    await p.page.waitForTimeout(1000);
    say('free fall', await sample(p, 5000));
    await p.page.screenshot({ path: path.join(process.env.LC_WEB_SHOTS || '.', 'web-freefall.png') });
    await p.context.close();
  }
  starts.sort((a, b) => a - b);
  console.log(`start: navigation to the start scene's first frame ${starts.join(', ')} ms (median ${starts[1]} ms)`);
  await session.stop();
}

main().catch((e) => { console.error(e); process.exit(1); });
