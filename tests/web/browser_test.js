// The browser test of the web build: headless Chromium (Debian's, driven by puppeteer-core) with a
// phone's touch screen at 390 x 844 loads the page, plays level 1 with taps and a drag, and checks
// that the level and the money survive a reload of the page (IndexedDB).
//
//   node tests/web/browser_test.js PAGE_DIR OUT_DIR     (scripts/web --test runs it)
//
// The game reports what happens through its trace (--trace/--watch, passed as page arguments),
// read from the page's file system; where to tap comes from the watched positions of the
// controls, so nothing here knows the layout. Screenshots go to OUT_DIR. Any JS error, console
// error, failed request or a page that does not show its first frame fails the test, printing
// the console.
'use strict';

const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');

const [pageDir, outDir] = process.argv.slice(2);
if (!pageDir || !outDir) {
  console.error('usage: browser_test.js PAGE_DIR OUT_DIR');
  process.exit(2);
}
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const kTrace = '/tmp/trace.jsonl';
const kWatch = [
  'GameManager.gp', 'RoadWallsControl.m_bIsActive', 'Text.text', 'StartButton.position',
  'NextButton.position', 'Character.position',
].join(',');
// Bounds against a hang, not timings: a software rasteriser on a shared machine may draw ten frames
// a second, and the run's fixed step (--fixed-step) then plays it in slow motion.
const kLoadMs = 60000, kStepMs = 300000;

const kTypes = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};

/// Serves PAGE_DIR on a free localhost port.
function serve(dir) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(dir, name === '/' ? 'index.html' : name);
    if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, {
      'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-store',
    });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

class Failure extends Error {}

async function main() {
  fs.mkdirSync(outDir, { recursive: true });
  for (const f of ['index.html', 'index.js', 'index.wasm', 'index.data'])
    if (!fs.existsSync(path.join(pageDir, f))) throw new Failure(`${pageDir}/${f} is missing`);

  // What a phone downloads: the wasm and the data file, compressed as a server would.
  let compressed = 0;
  for (const f of ['index.wasm', 'index.data', 'index.js'])
    compressed += zlib.gzipSync(fs.readFileSync(path.join(pageDir, f)), { level: 9 }).length;
  console.log(`size: index.wasm + index.data + index.js gzip -9: ` +
              `${(compressed / 1048576).toFixed(2)} MiB`);

  const server = await serve(path.resolve(pageDir));
  const base = `http://127.0.0.1:${server.address().port}/`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'fuseway-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           '--ignore-gpu-blocklist', '--mute-audio'],
  });
  const consoleLines = [];
  const problems = [];
  let page, game;
  try {
    page = await browser.newPage();
    page.on('console', (m) => {
      consoleLines.push(`${m.type()}: ${m.text()}`);
      if (m.type() === 'error') problems.push(`console error: ${m.text()}`);
    });
    page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
    page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()}`));
    page.on('response', (r) => { if (r.status() >= 400) problems.push(`${r.status()}: ${r.url()}`); });
    await page.emulate({
      viewport: { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
      userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) ' +
                 'Chrome/124.0 Mobile Safari/537.36',
    });
    // Records navigator.vibrate calls (headless Chromium has no motor to ask).
    await page.evaluateOnNewDocument(() => {
      window.fusewayVibrations = [];
      navigator.vibrate = (ms) => { window.fusewayVibrations.push(ms); return true; };
    });

    game = new Game(page, problems);
    // A fixed step per frame, the physics step: the run is the same however fast this machine
    // draws, and every frame has its step (the game reads a press in the physics step, so at
    // 60 steps a second a touch that begins in a frame without one would be missed).
    const args = ['--fixed-step', '--fps', '50', '--trace', kTrace, '--watch', kWatch].map((a) => 'arg=' + encodeURIComponent(a));
    const url = base + '?' + args.join('&');

    // A fresh profile: the first visit.
    const firstFrameMs = await game.load(url);
    console.log(`first frame: ${firstFrameMs.toFixed(0)} ms after navigation start`);
    const start = await game.until('the start screen', () => game.position('StartButton'));
    await game.frames(20);  // let the start screen settle
    await game.screenshot(path.join(outDir, '1-start.png'));

    await game.tap(start);
    await game.until('the run to be ready for a touch', () => game.field('GameManager', 'gp') === 'Start');
    // Hold and drag sideways, back and forth, as a player steers.
    const c = game.css([game.screen.width / 2, game.screen.height * 0.3]);
    await page.touchscreen.touchStart(c[0], c[1]);
    await game.until('the run to start', () => game.field('GameManager', 'gp') === 'Play');
    for (const dx of [-40, -80, -40, 0, 40, 80, 40, 0]) {
      await page.touchscreen.touchMove(c[0] + dx, c[1]);
      await game.frames(2);
    }
    await page.touchscreen.touchEnd();
    await game.frames(5);
    await game.read();
    const steered = game.values('Character', 'position').map((p) => p && p[0]);
    if (!steered.some((x) => x < -0.05) || !steered.some((x) => x > 0.05))
      throw new Failure(`the drag did not steer the runner (x: ${steered.join(' ')})`);

    await game.until('the first wall line', () =>
      game.field('Scene/Level1/Walls/Zone1', 'm_bIsActive') === false);
    await game.screenshot(path.join(outDir, '2-run.png'));
    const next = await game.until('the result of level 1', () => game.position('NextButton'));
    const money = game.field('Canvas/HUD/MoneyBar/CoinText', 'text');
    if (!(Number(money) > 0)) throw new Failure(`no money after the win (the counter reads ${money})`);
    await game.frames(30);
    await game.screenshot(path.join(outDir, '3-result.png'));
    await game.tap(next);
    await game.until('level 2', () => game.field('Canvas/HUD/LevelText', 'text') === 'Level 2');
    const vibrations = await page.evaluate(() => window.fusewayVibrations.length);
    if (vibrations === 0) throw new Failure('no haptic pulse reached navigator.vibrate');

    // The same profile again: the store comes back from IndexedDB.
    await game.load(url);
    await game.until('the start screen after the reload', () => game.position('StartButton'));
    const level = game.field('Canvas/HUD/LevelText', 'text');
    const moneyAfter = game.field('Canvas/HUD/MoneyBar/CoinText', 'text');
    await game.screenshot(path.join(outDir, '4-reloaded.png'));
    if (level !== 'Level 2' || moneyAfter !== money)
      throw new Failure(`after the reload: ${level} with ${moneyAfter} money, ` +
                        `expected Level 2 with ${money}`);
    console.log(`after the reload: ${level}, money ${moneyAfter}; ${vibrations} vibrations`);
    if (problems.length) throw new Failure(problems.join('\n'));
    console.log(`browser test passed; screenshots in ${outDir}`);
  } catch (e) {
    console.error(`browser test FAILED: ${e.message}`);
    if (problems.length) console.error(problems.join('\n'));
    console.error('--- console of the page ---\n' + consoleLines.join('\n'));
    if (page) await page.screenshot({ path: path.join(outDir, 'failure.png') }).catch(() => {});
    if (game) {
      fs.writeFileSync(path.join(outDir, 'trace.jsonl'),
                       game.lines.map((l) => JSON.stringify(l)).join('\n') + '\n');
      console.error(`the game's trace: ${path.join(outDir, 'trace.jsonl')}`);
    }
    process.exitCode = 1;
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

/// The game in the page, seen through its trace.
class Game {
  constructor(page, problems) {
    this.page = page;
    this.problems = problems;
    this.lines = [];
    this.screen = { width: 0, height: 0, ratio: 1 };
  }

  /// Navigates (or reloads) and waits for the first frame; returns its time in ms.
  async load(url) {
    this.lines = [];
    await this.page.goto(url, { waitUntil: 'load' });
    try {
      await this.page.waitForFunction(() => window.fusewayFirstFrame !== undefined,
                                      { timeout: kLoadMs, polling: 100 });
    } catch (e) {
      throw new Failure('the page did not show its first frame');
    }
    this.screen = await this.page.evaluate(() => ({
      width: Module.canvas.width, height: Module.canvas.height, ratio: window.devicePixelRatio,
    }));
    return this.page.evaluate(() => window.fusewayFirstFrame);
  }

  async read() {
    const text = await this.page.evaluate((file) => {
      try { return FS.readFile(file, { encoding: 'utf8' }); } catch (e) { return ''; }
    }, kTrace);
    this.lines = text.split('\n').filter((l) => l).map((l) => JSON.parse(l));
  }

  values(object, name) {
    return this.lines.filter((l) => l.kind === 'field' && l.object === object && l.name === name)
      .map((l) => l.value);
  }

  /// The latest value of a watched field or position (undefined before the first).
  field(object, name) {
    const v = this.values(object, name);
    return v.length ? v[v.length - 1] : undefined;
  }

  /// The latest position of an object, null while it is inactive.
  position(object) {
    return this.field(object, 'position') || null;
  }

  /// Screen pixels (origin bottom-left) to the page's CSS pixels (origin top-left).
  css(p) {
    return [p[0] / this.screen.ratio, (this.screen.height - p[1]) / this.screen.ratio];
  }

  async tap(p) {
    const [x, y] = this.css(p);
    await this.page.touchscreen.tap(x, y);
  }

  /// Waits until `test` (run on the freshly read trace) gives a truthy value, and returns it.
  async until(what, test) {
    const deadline = Date.now() + kStepMs;
    for (;;) {
      await this.read();
      const v = test();
      if (v) return v;
      if (this.problems.length) throw new Failure(`waiting for ${what}: ${this.problems[0]}`);
      if (Date.now() > deadline) throw new Failure(`${what} never came`);
      await new Promise((r) => setTimeout(r, 100));
    }
  }

  /// Waits for n more animation frames of the page.
  async frames(n) {
    await this.page.evaluate((count) => new Promise((resolve) => {
      let left = count;
      const step = () => (--left <= 0 ? resolve() : requestAnimationFrame(step));
      requestAnimationFrame(step);
    }), n);
  }

  async screenshot(file) {
    await this.page.screenshot({ path: file });
    console.log(`screenshot: ${file}`);
  }
}

main().catch((e) => {
  console.error(e);
  process.exitCode = 1;
});
