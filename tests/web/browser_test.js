// The browser test of the web build: headless Chromium (Debian's, driven by puppeteer-core) with a
// phone's touch screen, 390 x 844 at a pixel ratio of 3, as a player meets the page:
//   1. the first visit: the start screen, the page installable (Chromium's own check), its
//      service worker in control, what it downloaded (nothing of the CJK font);
//   2. offline (the server refuses every request and DevTools emulates no network): a reload
//      plays level 1 from the service worker's cache, with a tap, a drag and a pause when the
//      page is hidden (a visibilitychange alone, no blur), to its result; the progress survives
//      another offline reload (IndexedDB);
//   3. a new build deployed: the next load still runs the old build whole while the new one
//      installs, the load after runs the new one whole, the old cache gone;
//   4. a screen with a CJK label fetches the CJK font, once, when it needs it;
//   5. the canvas keeps out of a notch's safe-area insets;
//   6. a phone four times slower (Chromium's CPU throttling) still wins level 1.
//
//   node tests/web/browser_test.js PAGE_DIR OUT_DIR [--frame-rates] [--fixed-step]
//   (scripts/web --test runs it without either)
//
// The game runs on the page's own clock, as a player's does: the drag is a path in time, the
// finger's place reported at every animation frame as a touch screen does, and the runner has to
// follow it there and back (8 m per screen width). On this machine's software GPU the page draws
// a few frames a second, and fewer throttled; frames longer than the engine's 0.1 s play slowed.
// --fixed-step instead advances every frame by the physics step (--fixed-step --fps 50): the
// same run however fast the machine draws, in slow motion; the drag is then a count of frames
// (two at each of eight points) and only has to move the runner both ways; 6. is left out.
// --frame-rates adds a measurement, not a check: frames per second of the autoplayed level at
// pixel ratios 2 and 3, the scene at full resolution and at the chosen scale, side by side.
//
// The game reports what happens through its trace (--trace/--watch, passed as page arguments),
// read from the page's file system; where to tap comes from the watched positions of the
// controls, so nothing here knows the layout. The page is served from a copy of PAGE_DIR (the
// new build is made there). Screenshots go to OUT_DIR. Any JS error, console error, failed
// request or a page that does not show its first frame fails the test, printing the console.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');

const args = process.argv.slice(2);
const frameRates = args.includes('--frame-rates');
const fixedStep = args.includes('--fixed-step');
const [pageDir, outDir] = args.filter((a) => !a.startsWith('--'));
if (!pageDir || !outDir) {
  console.error('usage: browser_test.js PAGE_DIR OUT_DIR [--frame-rates] [--fixed-step]');
  process.exit(2);
}
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const webSource = path.resolve(__dirname, '../../src/app/web');
const kTrace = '/tmp/trace.jsonl';
const kWatch = [
  'GameManager.gp', 'RoadWallsControl.m_bIsActive', 'Text.text', 'StartButton.position',
  'NextButton.position', 'RetryButton.position', 'ResumeButton.position', 'PauseUI.m_bIsPaused',
  'Character.position', 'CharacterControl.m_fMoveSpeedHorizontal',
].join(',');
const kPhone = { width: 390, height: 844, isMobile: true, hasTouch: true };
const kUserAgent = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like ' +
                   'Gecko) Chrome/124.0 Mobile Safari/537.36';
// Bounds against a hang, not timings: a software rasteriser on a shared machine may draw a few
// frames a second, and the run's fixed step (--fixed-step) then plays it in slow motion (on the
// real clock, the engine's frames are at most 0.1 s, so the game runs slower too).
const kLoadMs = 60000, kStepMs = 300000;
const kFont = 'fonts/wqy-microhei.ttc';

const kTypes = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json',
  '.png': 'image/png', '.ttc': 'font/collection',
};
const kCompressed = new Set(['.html', '.js', '.wasm', '.data', '.webmanifest', '.ttc']);

/// Serves DIR on a free localhost port as a plain static server does: validators (a 304 when the
/// browser's copy is current), gzip where the browser takes it. Counts what went over the wire,
/// and refuses every request while `offline` is set.
function serve(dir) {
  const gzipped = new Map();  // file -> {mtime, bytes}
  const server = http.createServer((req, res) => {
    if (server.offline) {
      req.socket.destroy();
      return;
    }
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(dir, name === '/' ? 'index.html' : name);
    if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    const stat = fs.statSync(file);
    const tag = `"${stat.size}-${stat.mtimeMs}"`;
    const rel = path.relative(dir, file);
    server.requests.push(rel);
    if (req.headers['if-none-match'] === tag) {
      res.writeHead(304, { ETag: tag }).end();
      return;
    }
    const ext = path.extname(file);
    let body = fs.readFileSync(file);
    const headers = {
      'Content-Type': kTypes[ext] || 'application/octet-stream', 'Cache-Control': 'no-cache',
      ETag: tag,
    };
    if (kCompressed.has(ext) && /\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
      let z = gzipped.get(file);
      if (!z || z.tag !== tag) gzipped.set(file, z = { tag, bytes: zlib.gzipSync(body) });
      body = z.bytes;
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = body.length;
    server.sent[rel] = (server.sent[rel] || 0) + body.length;
    res.writeHead(200, headers).end(body);
  });
  server.offline = false;
  server.requests = [];
  server.sent = {};
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

class Failure extends Error {}

const MiB = (n) => (n / 1048576).toFixed(2) + ' MiB';

/// The page's files, raw and gzip -9, and what the player's page loads (all but the fonts fetched
/// on demand).
function sizes(dir) {
  const files = [];
  const walk = (d) => {
    for (const e of fs.readdirSync(d, { withFileTypes: true })) {
      const p = path.join(d, e.name);
      if (e.isDirectory()) walk(p);
      else files.push(path.relative(dir, p));
    }
  };
  walk(dir);
  let raw = 0, gz = 0;
  for (const f of files.sort()) {
    const bytes = fs.readFileSync(path.join(dir, f));
    const z = zlib.gzipSync(bytes, { level: 9 }).length;
    console.log(`size: ${f.padEnd(26)} ${String(bytes.length).padStart(9)} raw ` +
                `${String(z).padStart(9)} gzip -9`);
    if (!f.startsWith('fonts/')) {
      raw += bytes.length;
      gz += z;
    }
  }
  console.log(`size: the player's page (all but fonts/): ${MiB(raw)} raw, ${MiB(gz)} gzip -9`);
}

/// A second build in DIR, as a deployment brings it: the page, its JS and its wasm changed (a
/// custom section, which the wasm's code ignores), the service worker written again.
function deploySecondBuild(dir) {
  const html = path.join(dir, 'index.html');
  fs.writeFileSync(html, fs.readFileSync(html, 'utf8')
    .replace('<head>', '<head>\n<meta name="fuseway-build" content="second">'));
  fs.appendFileSync(path.join(dir, 'index.js'), '\n// the second build\n');
  const name = Buffer.from('fuseway-build'), payload = Buffer.from('second');
  fs.appendFileSync(path.join(dir, 'index.wasm'), Buffer.concat([
    Buffer.from([0, 1 + name.length + payload.length, name.length]), name, payload]));
  childProcess.execFileSync('python3', [path.join(webSource, 'build_page.py'), webSource, dir],
                            { stdio: 'inherit' });
  return JSON.parse(/const kBuild = ("[0-9a-f]+");/.exec(
    fs.readFileSync(path.join(dir, 'sw.js'), 'utf8'))[1]);
}

async function main() {
  fs.mkdirSync(outDir, { recursive: true });
  for (const f of ['index.html', 'index.js', 'index.wasm', 'index.data', 'sw.js',
                   'manifest.webmanifest', kFont])
    if (!fs.existsSync(path.join(pageDir, f))) throw new Failure(`${pageDir}/${f} is missing`);
  sizes(pageDir);

  // Served from a copy, where the test deploys its second build.
  const site = fs.mkdtempSync(path.join(os.tmpdir(), 'fuseway-site-'));
  fs.cpSync(pageDir, site, { recursive: true });
  const server = await serve(site);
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
    watchForProblems(page, consoleLines, problems);
    await page.emulate({ viewport: { ...kPhone, deviceScaleFactor: 3 }, userAgent: kUserAgent });
    // Records navigator.vibrate calls (headless Chromium has no motor to ask).
    await page.evaluateOnNewDocument(() => {
      window.fusewayVibrations = [];
      navigator.vibrate = (ms) => { window.fusewayVibrations.push(ms); return true; };
    });
    const cdp = await page.createCDPSession();

    game = new Game(page, problems);
    // The page's own clock, as a player's; or a fixed step per frame, the physics step, so the
    // run is the same however fast this machine draws.
    const gameArgs = [...(fixedStep ? ['--fixed-step', '--fps', '50'] : []), '--trace', kTrace,
                      '--watch', kWatch];
    const url = base + '?' + gameArgs.map((a) => 'arg=' + encodeURIComponent(a)).join('&');

    // 1. A fresh profile: the first visit.
    const firstFrameMs = await game.load(url);
    console.log(`first frame: ${firstFrameMs.toFixed(0)} ms after navigation start ` +
                `(pixel ratio ${game.screen.ratio}, canvas ${game.screen.width}x${game.screen.height})`);
    await game.until('the start screen', () => game.position('StartButton'));
    await game.frames(20);  // let the start screen settle
    await game.screenshot(path.join(outDir, '1-start.png'));
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null,
                               { timeout: kLoadMs, polling: 100 })
      .catch(() => { throw new Failure('no service worker took control of the page'); });
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    if (installabilityErrors.length)
      throw new Failure('not installable: ' + JSON.stringify(installabilityErrors));
    const manifest = await cdp.send('Page.getAppManifest');
    if (manifest.errors.length) throw new Failure('manifest: ' + JSON.stringify(manifest.errors));
    const firstVisit = Object.values(server.sent).reduce((a, b) => a + b, 0);
    console.log(`first visit: installable, the service worker in control; ${MiB(firstVisit)} ` +
                `over the wire (gzip), in ${server.requests.length} requests`);
    if (server.requests.includes(kFont))
      throw new Failure(`the start screen fetched ${kFont}, which only a CJK label needs`);

    // 2. Offline: everything comes from the service worker's cache.
    server.offline = true;
    await page.setOfflineMode(true);
    await game.load(url);
    await game.until('the start screen offline', () => game.position('StartButton'));
    const money = await playLevel1(game, outDir);
    console.log(`wasm memory after level 1: ${MiB(await page.evaluate(() => HEAP8.length))}`);
    await game.load(url);
    await game.until('the start screen after an offline reload', () => game.position('StartButton'));
    const level = game.field('Canvas/HUD/LevelText', 'text');
    const moneyAfter = game.field('Canvas/HUD/MoneyBar/CoinText', 'text');
    await game.screenshot(path.join(outDir, '5-reloaded-offline.png'));
    if (level !== 'Level 2' || moneyAfter !== money)
      throw new Failure(`after the offline reload: ${level} with ${moneyAfter} money, ` +
                        `expected Level 2 with ${money}`);
    console.log(`offline: level 1 played to its result; after the reload ${level}, money ` +
                `${moneyAfter}`);
    server.offline = false;
    await page.setOfflineMode(false);

    // 3. A new build: the next load runs the old one whole, the one after the new one.
    const oldWasm = fs.statSync(path.join(site, 'index.wasm')).size;
    const build = deploySecondBuild(site);
    const newWasm = fs.statSync(path.join(site, 'index.wasm')).size;
    await game.load(url);
    await page.waitForFunction(async () => {
      const r = await navigator.serviceWorker.getRegistration();
      return r && r.waiting !== null;
    }, { timeout: kStepMs, polling: 200 })
      .catch(() => { throw new Failure('the new build never finished installing'); });
    const during = await buildOfPage(page);
    if (during.marker !== null || during.wasm !== oldWasm)
      throw new Failure('while the new build installs, the page runs a mix: ' +
                        JSON.stringify(during) + `, expected the old build (wasm ${oldWasm})`);
    await game.load(url);
    await game.until('the start screen of the new build', () => game.position('StartButton'));
    const after = await buildOfPage(page);
    const expected = { marker: 'second', wasm: newWasm, caches: ['fuseway-' + build] };
    if (JSON.stringify(after) !== JSON.stringify(expected))
      throw new Failure(`the new build did not replace the old: ${JSON.stringify(after)}, ` +
                        `expected ${JSON.stringify(expected)}`);
    if (game.field('Canvas/HUD/LevelText', 'text') !== 'Level 2')
      throw new Failure('the new build lost the progress');
    console.log(`new build ${build}: the load after it installed ran it, the old cache gone`);

    // 4. The CJK font comes when a label needs it (the render demo has one), and only then.
    const fetchedBefore = server.requests.filter((r) => r === kFont).length;
    if (fetchedBefore) throw new Failure(`${kFont} was fetched before a label needed it`);
    await game.load(base + '?arg=--scene&arg=RenderDemo');
    await page.waitForFunction((f) => FS.analyzePath('/' + f).exists, { timeout: kStepMs }, kFont)
      .catch(() => { throw new Failure(`${kFont} never arrived for the CJK label`); });
    await game.frames(10);
    await game.screenshot(path.join(outDir, '6-cjk-label.png'));
    console.log(`${kFont}: fetched ${server.requests.filter((r) => r === kFont).length} time(s), ` +
                `when the render demo's CJK label needed it`);

    // 5. A notch: the canvas keeps within the safe area, at the screen's pixel ratio.
    await game.load(url);
    await checkSafeArea(page, cdp);

    // 6. A phone four times slower (Chromium's CPU throttling): level 1 is still won.
    if (!fixedStep) await playThrottled(browser, url, problems, consoleLines);

    if (problems.length) throw new Failure(problems.join('\n'));
    if (frameRates) await measureFrameRates(browser, base, problems);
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
    fs.rmSync(site, { recursive: true, force: true });
  }
}

function watchForProblems(page, consoleLines, problems) {
  page.on('console', (m) => {
    consoleLines.push(`${m.type()}: ${m.text()}`);
    if (m.type() === 'error') problems.push(`console error: ${m.text()}`);
  });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()}`));
  page.on('response', (r) => { if (r.status() >= 400) problems.push(`${r.status()}: ${r.url()}`); });
}

/// Plays level 1 from the start screen to its result and on to level 2: a tap on PLAY, a drag
/// that steers both ways, the page hidden (and shown again) mid-run, which pauses the game until
/// the player resumes. Returns the money the win brought.
async function playLevel1(game, outDir) {
  const page = game.page;
  await game.tap(game.position('StartButton'));
  await game.until('the run to be ready for a touch', () => game.field('GameManager', 'gp') === 'Start');
  // Hold and drag sideways, left and back right past the start and back to a little left of it
  // (level 1's first walls are passed from there), as a player steers: on the real clock a path in
  // time, 50 CSS pixels either way over 1.6 s (at most half the screen's width a second, a third
  // of the fastest drag the runner follows whole), ending 20 pixels left; on the fixed step, two
  // frames at each of nine points, the last 20 pixels left.
  const c = game.css([game.screen.width / 2, game.screen.height * 0.3]);
  await page.touchscreen.touchStart(c[0], c[1]);
  await game.until('the run to start', () => game.field('GameManager', 'gp') === 'Play');
  let sent = [0];
  if (!fixedStep) {
    sent = await game.drag(c, 1.6, (t) => -50 * Math.sin(2 * Math.PI * t) - 20 * t);
  } else {
    for (const dx of [-40, -80, -40, 0, 40, 80, 40, 0, -20]) {
      sent.push(dx);
      await page.touchscreen.touchMove(c[0] + dx, c[1]);
      await game.frames(2);
    }
  }
  await page.touchscreen.touchEnd();
  await game.frames(5);
  await game.read();
  const steered = game.values('Character', 'position').filter((p) => p).map((p) => p[0]);
  const [left, right, end] = [Math.min(...steered), Math.max(...steered), steered.at(-1)];
  // Metres of road per CSS pixel of drag.
  const speed = game.lines.filter((l) => l.kind === 'field' && l.name === 'm_fMoveSpeedHorizontal');
  if (!speed.length) throw new Failure('the trace has no CharacterControl.m_fMoveSpeedHorizontal');
  const gain = speed.at(-1).value / (game.screen.width / game.screen.ratio);
  const [fingerLeft, fingerRight, fingerEnd] =
    [Math.min(...sent) * gain, Math.max(...sent) * gain, sent.at(-1) * gain];
  console.log(`drag: the runner went from x ${left.toFixed(2)} to ${right.toFixed(2)} and ` +
              `stopped at ${end.toFixed(2)}; the finger from ${fingerLeft.toFixed(2)} to ` +
              `${fingerRight.toFixed(2)} and lifted at ${fingerEnd.toFixed(2)} (${sent.length} ` +
              'moves)');
  if (!(left < -0.05 && right > 0.05))
    throw new Failure(`the drag did not steer the runner both ways (x: ${steered.join(' ')})`);
  // On the real clock the runner follows the finger, whatever the frame rate: it goes most of the
  // finger's way each side and stops within a quarter metre of where the finger lifted. (Not all
  // of it: moves sent through DevTools reach a throttled page unevenly, two or three frames' worth
  // in one frame now and then, and a step takes at most 3 % of the width; a touch screen reports
  // each frame's own.)
  if (!fixedStep && (left > 2 / 3 * fingerLeft || right < 2 / 3 * fingerRight ||
                     Math.abs(end - fingerEnd) > 0.25))
    throw new Failure('the runner did not follow the finger (x: ' +
                      `${steered.map((x) => x.toFixed(2)).join(' ')})`);

  // Hidden without a blur (a phone's screen turning off, another app in front): the store goes to
  // IndexedDB at once, the game pauses, and the runner stands still until the player resumes.
  await page.evaluate(() => {
    window.fusewayStoreSaves = 0;
    const save = Module.syncStore;
    Module.syncStore = () => { ++window.fusewayStoreSaves; save(); };
  });
  await setHidden(page, true);
  if (await page.evaluate(() => window.fusewayStoreSaves) < 1)
    throw new Failure('hiding the page did not save the store at once');
  await game.until('the pause when hidden', () => game.field('Canvas/Pause', 'm_bIsPaused') === true);
  await game.frames(30);
  await game.read();
  const z = game.field('Character', 'position')[2];
  await game.frames(30);
  await game.read();
  if (game.field('Character', 'position')[2] !== z)
    throw new Failure('the runner ran on in a hidden page');
  await setHidden(page, false);
  const resume = await game.until('the pause panel', () => game.position('ResumeButton'));
  await game.frames(10);
  await game.screenshot(path.join(outDir, '2-paused.png'));
  if (game.field('Canvas/Pause', 'm_bIsPaused') !== true)
    throw new Failure('showing the page again resumed the game by itself');
  await game.tap(resume);
  await game.until('the run to go on', () => game.field('Canvas/Pause', 'm_bIsPaused') === false);

  // A lost level shows its retry control at once: waiting for what comes after would never end.
  const notLost = (test) => () => {
    if (game.position('RetryButton'))
      throw new Failure('level 1 was lost (the runner at x ' +
                        `${game.field('Character', 'position')?.[0]?.toFixed(2)})`);
    return test();
  };
  await game.until('the first wall line', notLost(() =>
    game.field('Scene/Level1/Walls/Zone1', 'm_bIsActive') === false));
  await game.screenshot(path.join(outDir, '3-run.png'));
  const next = await game.until('the result of level 1', () =>
    game.position('NextButton') || game.position('RetryButton') && 'lost');
  if (next === 'lost') throw new Failure('level 1 was lost');
  const money = game.field('Canvas/HUD/MoneyBar/CoinText', 'text');
  if (!(Number(money) > 0)) throw new Failure(`no money after the win (the counter reads ${money})`);
  await game.frames(30);
  await game.screenshot(path.join(outDir, '4-result.png'));
  await game.tap(next);
  await game.until('level 2', () => game.field('Canvas/HUD/LevelText', 'text') === 'Level 2');
  if (await page.evaluate(() => window.fusewayVibrations.length) === 0)
    throw new Failure('no haptic pulse reached navigator.vibrate');
  return money;
}

/// Makes the page hidden or visible as far as its scripts can tell, and says so with a
/// visibilitychange and nothing else (no blur, no focus change).
async function setHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, 'visibilityState',
                          { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

/// Which build the page runs: its page's marker, the size of the wasm it is served, the caches.
function buildOfPage(page) {
  return page.evaluate(async () => ({
    marker: document.querySelector('meta[name="fuseway-build"]')?.content ?? null,
    wasm: (await (await fetch('index.wasm')).arrayBuffer()).byteLength,
    caches: await caches.keys(),
  }));
}

/// A notch of 47 CSS pixels at the top and a home bar of 34 below (an iPhone's): the canvas keeps
/// out of both and still has the pixel ratio's pixels.
async function checkSafeArea(page, cdp) {
  try {
    await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: { top: 47, bottom: 34 } });
  } catch (e) {
    throw new Failure(`this Chromium cannot emulate safe-area insets (${e.message})`);
  }
  const want = { top: 47, bottom: kPhone.height - 34, left: 0, right: kPhone.width,
                 height: (kPhone.height - 47 - 34) * 3, ratio: 3 };
  await page.evaluate(() => {
    window.fusewayCanvasBox = () => {
      const r = Module.canvas.getBoundingClientRect();
      return JSON.stringify({ top: r.top, bottom: r.bottom, left: r.left, right: r.right,
                              height: Module.canvas.height, ratio: devicePixelRatio });
    };
  });
  // SDL sizes the canvas's pixels as it hears of the new box.
  await page.waitForFunction((w) => window.fusewayCanvasBox() === w,
                             { timeout: kLoadMs, polling: 100 }, JSON.stringify(want))
    .catch(async () => {
      throw new Failure(`with a notch the canvas is ${await page.evaluate(() => window.fusewayCanvasBox())}` +
                        `, expected ${JSON.stringify(want)}`);
    });
  await page.screenshot({ path: path.join(outDir, '7-notch.png') });
  await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: {} });
  console.log('safe area: the canvas keeps out of a 47 px notch and a 34 px home bar');
}

/// Level 1 from a fresh profile, the page's CPU four times slower.
async function playThrottled(browser, url, problems, consoleLines) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  watchForProblems(page, consoleLines, problems);
  await page.emulate({ viewport: { ...kPhone, deviceScaleFactor: 3 }, userAgent: kUserAgent });
  await page.evaluateOnNewDocument(() => {
    window.fusewayVibrations = [];
    navigator.vibrate = (ms) => { window.fusewayVibrations.push(ms); return true; };
  });
  await page.emulateCPUThrottling(4);
  const game = new Game(page, problems);
  await game.load(url);
  await game.until('the start screen, throttled', () => game.position('StartButton'));
  const frames = await page.evaluate(() => new Promise((resolve) => {
    const times = [];
    const step = (t) => (times.push(t) < 20 ? requestAnimationFrame(step) : resolve(times));
    requestAnimationFrame(step);
  }));
  const fps = (frames.length - 1) / ((frames[frames.length - 1] - frames[0]) / 1000);
  console.log(`CPU throttled 4x: ${fps.toFixed(1)} fps on the start screen`);
  const dir = path.join(outDir, 'throttled');
  fs.mkdirSync(dir, { recursive: true });
  let money;
  try {
    money = await playLevel1(game, dir);
  } catch (e) {
    // The throttled page's own screen and trace, beside the first page's.
    await page.screenshot({ path: path.join(dir, 'failure.png') }).catch(() => {});
    await game.read().catch(() => {});
    fs.writeFileSync(path.join(dir, 'trace.jsonl'),
                     game.lines.map((l) => JSON.stringify(l)).join('\n') + '\n');
    console.error(`the throttled game's trace: ${path.join(dir, 'trace.jsonl')}`);
    throw e;
  }
  console.log(`CPU throttled 4x: level 1 won, money ${money}`);
  await context.close();
}

/// Frames per second of the autoplayed level, each configuration in a profile of its own, after
/// the scale has had five seconds to settle; printed, not checked (no timed assertions).
async function measureFrameRates(browser, base, problems) {
  const rows = [];
  for (const ratio of [2, 3]) {
    for (const scale of ['1', 'auto']) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      watchForProblems(page, [], problems);
      await page.emulate({ viewport: { ...kPhone, deviceScaleFactor: ratio }, userAgent: kUserAgent });
      const game = new Game(page, problems);
      await game.load(base + '?arg=--autoplay&arg=--render-scale&arg=' + scale);
      await new Promise((r) => setTimeout(r, 5000));
      const m = await page.evaluate(() => new Promise((resolve) => {
        const times = [];
        const step = (t) => {
          times.push(t);
          if (t - times[0] < 8000) requestAnimationFrame(step);
          else resolve({ times, scale: Module.sceneScale, memory: HEAP8.length });
        };
        requestAnimationFrame(step);
      }));
      const gaps = m.times.slice(1).map((t, i) => t - m.times[i]);
      const seconds = (m.times[m.times.length - 1] - m.times[0]) / 1000;
      rows.push(`ratio ${ratio}, --render-scale ${scale.padEnd(4)}: ` +
                `${(gaps.length / seconds).toFixed(1).padStart(5)} fps over ${seconds.toFixed(1)} s, ` +
                `${gaps.filter((g) => g > 100).length} of ${gaps.length} frames over 0.1 s, ` +
                `scene at ${(m.scale * game.screen.width).toFixed(0)}x` +
                `${(m.scale * game.screen.height).toFixed(0)} of ` +
                `${game.screen.width}x${game.screen.height} (scale ${m.scale.toFixed(3)}), ` +
                `wasm memory ${MiB(m.memory)}`);
      await context.close();
    }
  }
  for (const r of rows) console.log('frame rate: ' + r);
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

  /// Moves the held finger from `start` (CSS pixels) along x = start + dx(t / seconds) for
  /// `seconds` of real time, where it is at each animation frame of the page, as a touch screen
  /// reports it (not waiting for the page to take each move: at a few frames a second that
  /// would report one place in two or three frames, each a jump); the last move is at dx(1).
  /// Returns the dx of every move sent.
  async drag(start, seconds, dx) {
    const t0 = Date.now();
    const moves = [], sent = [];
    for (;;) {
      const t = Math.min(1, (Date.now() - t0) / 1000 / seconds);
      sent.push(dx(t));
      moves.push(this.page.touchscreen.touchMove(start[0] + dx(t), start[1]));
      if (t >= 1) break;
      await this.frames(1);
    }
    await Promise.all(moves);
    return sent;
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
