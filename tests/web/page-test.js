// The player's page in headless Chromium (playwright-core), against the site of the built-in
// story and a content server on another port (another origin).
//
// Usage: node tests/web/page-test.js SITE_DIR BUNDLES_DIR BIN_DIR [FIGURES.json]
// Needs PLAYWRIGHT_CORE (the module's folder) and CHROMIUM (the browser) in the environment.
// Each case prints "ok NAME" or "FAILED NAME: why"; the exit status is 1 when one failed.
"use strict";
const { spawn, execFileSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { chromium } = require(process.env.PLAYWRIGHT_CORE);

const [siteDir, bundlesDir, binDir, figuresFile] = process.argv.slice(2);
const tool = path.join(binDir, "kamishibai-tool");
const player = path.join(binDir, "kamishibai");
const caseTimeout = 60000;

/// `kamishibai-tool serve DIR` on a free port; resolves to its base URL.
function serve(dir) {
  const server = spawn(tool, ["serve", dir, "--port", "0", "--stop-after", "600"],
                       { stdio: ["ignore", "pipe", "inherit"] });
  return new Promise((resolve, reject) => {
    server.stdout.once("data", (line) => resolve({ url: String(line).trim(), server }));
    server.once("exit", () => reject(new Error("kamishibai-tool serve " + dir + " ended")));
  });
}

/// The desktop player's transcript events for these flags.
function desktop(flags, dataDir) {
  const out = execFileSync(player, ["--headless", "--dt", "0.0167", "--until-idle",
                                    "--transcript", "-", "--data-dir", dataDir].concat(flags));
  return String(out).trim().split("\n").filter((l) => l).map((l) => JSON.parse(l));
}

/// A page whose console transcript events are collected in `events`.
async function openPage(context, url) {
  const page = await context.newPage();
  const events = [];
  const errors = [];
  page.on("console", (m) => {
    const text = m.text();
    if (m.type() == "log" && text.startsWith("{")) {
      try {
        events.push(JSON.parse(text));
      } catch (e) {}
    } else if (m.type() == "error" && !text.includes("favicon")) errors.push(text);
  });
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(url);
  return { page, events, errors };
}

async function waitFor(events, what, test, timeout = 20000) {
  const started = Date.now();
  for (;;) {
    const found = events.find(test);
    if (found) return found;
    if (Date.now() - started > timeout) throw new Error("no " + what + " within " + timeout + " ms");
    await new Promise((r) => setTimeout(r, 50));
  }
}

/// Taps (or clicks) at a point until the event comes: a loaded machine may still be animating.
async function pressUntil(press, events, what, test, timeout = 20000) {
  const started = Date.now();
  for (;;) {
    await press();
    try {
      return await waitFor(events, what, test, 1000);
    } catch (e) {
      if (Date.now() - started > timeout) throw e;
    }
  }
}

const scene = (name) => (e) => e.ev == "scene" && e.name == name;
const firstLine = (e) => e.ev == "line";

async function main() {
  const site = await serve(siteDir);
  const content = await serve(bundlesDir);
  const browser = await chromium.launch({ executablePath: process.env.CHROMIUM,
                                          args: ["--no-sandbox", "--use-gl=swiftshader"] });
  const temp = fs.mkdtempSync(path.join(os.tmpdir(), "ks-page-"));
  const figures = {};
  const phone = { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true };
  let failed = 0;

  async function test(name, body) {
    const context = await browser.newContext(phone);
    try {
      await Promise.race([body(context),
                          new Promise((_, reject) => setTimeout(() => reject(new Error("timed out")),
                                                                caseTimeout))]);
      console.log("ok " + name);
    } catch (e) {
      failed++;
      console.log("FAILED " + name + ": " + e.message);
    } finally {
      await context.close();
    }
  }

  const page = (query) => site.url + "index.html?transcript=console&" + query;

  await test("first frame, a tap through the title into part one, its first line", async (c) => {
    const expected = desktop(["--autoplay=1"], path.join(temp, "first")).find(firstLine);
    const p = await openPage(c, page(""));
    await waitFor(p.events, "title", scene("Title"));
    figures.firstFrameMs = await p.page.evaluate(() => Module.ksFirstFrame);
    if (!(figures.firstFrameMs > 0)) throw new Error("no first frame");
    const choices = await pressUntil(() => p.page.touchscreen.tap(195, 650), p.events,
                                     "title choices", (e) => e.ev == "choices");
    if (choices.labels[1] != "第一部") throw new Error("choices " + JSON.stringify(choices.labels));
    // The second button, part one.
    await pressUntil(() => p.page.touchscreen.tap(195, 295), p.events, "game scene", scene("Game"));
    const line = await waitFor(p.events, "first line", firstLine);
    if (line.text != expected.text) throw new Error("first line " + JSON.stringify(line));
    if (p.errors.length) throw new Error(p.errors.join("; "));
  });

  await test("the title's music is fetched when it first plays, and the page's audio runs", async (c) => {
    const sounds = [];
    c.on("request", (r) => {
      const at = new URL(r.url()).pathname;
      if (at.includes("/lumoxSnd/")) sounds.push(at.slice(at.indexOf("/lumoxSnd/") + 1));
    });
    const p = await openPage(c, page(""));
    await waitFor(p.events, "splash", scene("Splash"));
    await p.page.waitForTimeout(1000);
    if (sounds.length) throw new Error("sounds fetched with the page: " + sounds.join(", "));
    await waitFor(p.events, "title music",
                  (e) => e.ev == "sound" && e.channel == "music" && e.name == "title" && e.on);
    await waitFor(sounds, "the title's music fetched", (s) => s == "lumoxSnd/title.ogg", 5000);
    // The browser lets the audio start at the page's first gesture.
    await p.page.touchscreen.tap(195, 650);
    const audio = (expr) => p.page.evaluate((e) => {
      const a = Module.ksAudio;
      return a && eval(e);
    }, expr);
    const until = async (what, expr) => {
      const started = Date.now();
      while (!(await audio(expr))) {
        if (Date.now() - started > 10000) throw new Error("no " + what + " within 10000 ms");
        await p.page.waitForTimeout(50);
      }
    };
    await until("running audio with the music", "a.ctx.state == 'running' && a.music != null");
    const hidden = (on) => p.page.evaluate((on) => {
      Object.defineProperty(document, "visibilityState", { configurable: true,
                                                           get: () => (on ? "hidden" : "visible") });
      document.dispatchEvent(new Event("visibilitychange"));
    }, on);
    await hidden(true);
    await until("audio held while the page is hidden", "a.ctx.state == 'suspended'");
    await hidden(false);
    await until("audio going on once the page shows", "a.ctx.state == 'running'");
    await p.page.keyboard.press("m");
    await until("the mute", "a.gains.music.gain.value == 0 && a.gains.voice.gain.value == 0");
    if (sounds.some((s) => s != "lumoxSnd/title.ogg"))
      throw new Error("fetched sounds that did not play: " + sounds.join(", "));
    if (p.errors.length) throw new Error(p.errors.join("; "));
  });

  await test("a save to a slot survives a reload and resumes at its line", async (c) => {
    fs.copyFileSync(path.join(__dirname, "save-slot.jsonl"), path.join(siteDir, "save-slot.jsonl"));
    let p = await openPage(c, page("scene=Game&exec-scn=-1&dt=0.0167&input=save-slot.jsonl"));
    await waitFor(p.events, "the closed menu", (e) => e.ev == "input" && e.step == 6);
    const saved = p.events.filter(firstLine).pop();
    // The copy into the browser's storage runs in the background right after the commit.
    await p.page.waitForTimeout(500);
    await p.page.close();
    p = await openPage(c, page("scene=Game&exec-scn=0"));
    const resumed = await waitFor(p.events, "resumed line", firstLine);
    if (resumed.text != saved.text)
      throw new Error("resumed at " + JSON.stringify(resumed) + ", saved at " + JSON.stringify(saved));
    if (p.errors.length) throw new Error(p.errors.join("; "));
  });

  await test("a browser that refuses its storage: one message, and the game plays", async (c) => {
    await c.addInitScript(() => Object.defineProperty(window, "indexedDB", { get: () => undefined }));
    const p = await openPage(c, page(""));
    await waitFor(p.events, "title", scene("Title"));
    const shown = await p.page.evaluate(() => {
      const box = document.getElementById("message");
      return box.hidden ? "" : box.textContent;
    });
    if (!shown.startsWith("Saves are off")) throw new Error("message " + JSON.stringify(shown));
    if (p.errors.length) throw new Error(p.errors.join("; "));
  });

  await test("a two-finger pinch in the viewer zooms", async (c) => {
    const p = await openPage(c, page("scene=ShowMaking&exec-scn=1"));
    const first = await waitFor(p.events, "viewer", (e) => e.ev == "viewer");
    await p.page.waitForTimeout(500);
    const cdp = await c.newCDPSession(p.page);
    const points = (gap) => [{ x: 195 - gap, y: 420, id: 0 }, { x: 195 + gap, y: 420, id: 1 }];
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: points(40) });
    for (let gap = 45; gap <= 120; gap += 5) {
      await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: points(gap) });
      await p.page.waitForTimeout(20);
    }
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    const zoomed = await waitFor(p.events, "zoom", (e) => e.ev == "viewer" && e.scale > first.scale * 1.5);
    figures.pinchScale = zoomed.scale / first.scale;
  });

  await test("a language change downloads English from a server on another origin", async (c) => {
    const data = path.join(temp, "lang");
    desktop(["--server-url", content.url, "--lang", "en", "--autoplay"], data);
    const expected = desktop(["--autoplay=1"], data).find(firstLine);
    let p = await openPage(c, page("lang=en&autoplay=&server-url=" + encodeURIComponent(content.url)));
    await waitFor(p.events, "title after the download", scene("Title"), 30000);
    if (p.errors.length) throw new Error(p.errors.join("; "));
    await p.page.waitForTimeout(500);
    await p.page.close();
    p = await openPage(c, page("autoplay=1"));
    const line = await waitFor(p.events, "first English line", firstLine);
    if (line.text != expected.text) throw new Error("first line " + JSON.stringify(line));
  });

  await test("the title at a steady pace, idle", async (c) => {
    const p = await openPage(c, page(""));
    await waitFor(p.events, "title", scene("Title"));
    await p.page.waitForTimeout(3000);
    const cdp = await c.newCDPSession(p.page);
    await cdp.send("Performance.enable");
    const metric = async () => {
      const m = (await cdp.send("Performance.getMetrics")).metrics;
      return Object.fromEntries(m.map((x) => [x.name, x.value]));
    };
    const frames0 = await p.page.evaluate(() => Module.ksFrames), m0 = await metric();
    await p.page.waitForTimeout(5000);
    const frames1 = await p.page.evaluate(() => Module.ksFrames), m1 = await metric();
    const seconds = m1.Timestamp - m0.Timestamp;
    figures.titleFps = (frames1 - frames0) / seconds;
    figures.titleCpuPercent = (100 * (m1.TaskDuration - m0.TaskDuration)) / seconds;
    await p.page.screenshot({ path: path.join(temp, "phone.png") });
  });

  await test("a turned phone shows what a page opened at the new shape shows", async (c) => {
    // Only the paper planes and the hand move on the title: a stage that did not fit itself to
    // the new shape again differs almost everywhere.
    const shot = async (p, file) => {
      await waitFor(p.events, "title", scene("Title"));
      await p.page.waitForTimeout(2000);
      await p.page.screenshot({ path: file });
    };
    const turned = await openPage(c, page(""));
    await waitFor(turned.events, "title", scene("Title"));
    await turned.page.setViewportSize({ width: 844, height: 390 });
    await shot(turned, path.join(temp, "turned.png"));
    const opened = await openPage(c, page(""));
    await opened.page.setViewportSize({ width: 844, height: 390 });
    await opened.page.reload();
    await shot(opened, path.join(temp, "landscape.png"));
    let differing = 0;
    try {
      execFileSync("compare", ["-metric", "AE", "-fuzz", "12%", path.join(temp, "turned.png"),
                               path.join(temp, "landscape.png"), "null:"], { stdio: "pipe" });
    } catch (e) {
      differing = parseFloat(String(e.stderr));  // compare exits 1 when the pictures differ
    }
    const share = differing / (844 * 390);
    figures.turnedPhoneDifferingShare = share;
    if (!(share < 0.1))
      throw new Error((100 * share).toFixed(1) + " % of the turned page differs from a page " +
                      "opened at that shape");
    if (turned.errors.length) throw new Error(turned.errors.join("; "));
  });

  await test("a desktop's page: a key on the title, a click into part one", async () => {
    const c = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    try {
      const p = await openPage(c, page(""));
      await waitFor(p.events, "title", scene("Title"));
      await p.page.waitForTimeout(1500);
      await p.page.screenshot({ path: path.join(temp, "desktop.png") });
      await p.page.focus("#canvas");
      await pressUntil(() => p.page.keyboard.press("Space"), p.events, "title choices",
                       (e) => e.ev == "choices");
      await p.page.waitForTimeout(800);
      await p.page.screenshot({ path: path.join(temp, "desktop-choices.png") });
      // The second button, part one.
      await pressUntil(() => p.page.mouse.click(640, 208), p.events, "game scene", scene("Game"));
      if (p.errors.length) throw new Error(p.errors.join("; "));
    } finally {
      await c.close();
    }
  });

  await browser.close();
  site.server.kill();
  content.server.kill();
  if (figuresFile) {
    // The screenshots go beside the figures; nothing else of the run stays.
    for (const shot of ["phone.png", "desktop.png", "desktop-choices.png"])
      if (fs.existsSync(path.join(temp, shot)))
        fs.copyFileSync(path.join(temp, shot), path.join(path.dirname(figuresFile), "page-" + shot));
    fs.writeFileSync(figuresFile, JSON.stringify(figures, null, 2) + "\n");
  }
  fs.rmSync(temp, { recursive: true, force: true });
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.log("FAILED " + e.message);
  process.exit(1);
});
