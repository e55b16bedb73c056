// The playground in a real browser: Debian's chromium, headless, driven by playwright-core
// (npm, pinned in mivodos/playground/npm-packages.txt), against a mivo-dos serve of its own.
// hello's output and exit status in the page, a keyboard program played with key presses,
// the text-screen game snake steered with the cursor keys, plasma's picture in mode 13h,
// an error's message and its marked line, the link between a source line and its assembly,
// the download's bytes, calls without the key or from another origin refused; the emulator
// stopped when the program ends. Writes the screenshots of the README into --shots and
// prints what it measured (page load to first output, bytes loaded).
//
//   node tests/toolchain/playground/browser_test.js --mivo BUILD/mivo \
//        --modules build/node_modules [--shots DIR]
//
// Status 77 (a skip) when chromium or the npm packages are missing, except under CI=true,
// where that is a failure.
"use strict";

const fs = require("fs");
const os = require("os");
const path = require("path");
const { spawn, execFileSync } = require("child_process");

const ROOT = path.resolve(__dirname, "..", "..", "..");
const MIVO_DOS = path.join(ROOT, "mivodos", "mivo-dos");

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
}

function missing(what) {
  console.log(`missing: ${what}`);
  process.exit(process.env.CI === "true" ? 1 : 77);
}

function onPath(name) {
  for (const dir of (process.env.PATH || "").split(":")) {
    const p = path.join(dir || ".", name);
    try {
      fs.accessSync(p, fs.constants.X_OK);
      return p;
    } catch (e) { /* not here */ }
  }
  return null;
}

const mivo = path.resolve(option("--mivo", path.join(ROOT, "build", "mivo")));
const modules = path.resolve(option("--modules", path.join(ROOT, "build", "node_modules")));
const shots = option("--shots", null);
if (shots) fs.mkdirSync(shots, { recursive: true });
const chromiumPath = onPath("chromium");
if (!chromiumPath) missing("chromium (apt-get install chromium)");
let playwright;
try {
  playwright = require(path.join(modules, "playwright-core"));
} catch (e) {
  missing(`playwright-core in ${modules} (tools/test-all.sh installs it)`);
}
if (!fs.existsSync(path.join(modules, "emulators", "package.json"))) {
  missing(`emulators in ${modules} (tools/setup.sh installs it)`);
}

const BAD_C = "main()\n{\n    int x;\n\n    x = 3 +* ;\n}\n";

function startServer(tmp) {
  return new Promise((resolve, reject) => {
    const proc = spawn("python3", [MIVO_DOS, "serve", "--port", "0", "--mivo", mivo,
      "--emulators", path.join(modules, "emulators")],
    { env: { ...process.env, TMPDIR: tmp }, stdio: ["ignore", "pipe", "pipe"] });
    let out = "", err = "";
    proc.stdout.on("data", (d) => {
      out += d;
      if (out.includes("\n")) resolve({ proc, url: out.split("\n")[0].trim(), err: () => err });
    });
    proc.stderr.on("data", (d) => { err += d; });
    proc.on("exit", (code) => reject(new Error(`mivo-dos serve ended (${code}): ${err}`)));
  });
}

const results = [];
async function check(name, body) {
  const t0 = Date.now();
  try {
    await body();
    results.push([name, true]);
    console.log(`ok   ${name} (${Date.now() - t0} ms)`);
  } catch (e) {
    results.push([name, false]);
    console.log(`FAIL ${name}: ${e.stack || e}`);
  }
}

function assert(cond, message) {
  if (!cond) throw new Error(message);
}

async function ended(page, timeout = 30000) {
  await page.waitForFunction(() => {
    const s = document.getElementById("status").textContent;
    return /exit status|refused|not started|stopped/.test(s);
  }, null, { timeout });
  return page.textContent("#status");
}

// The screen canvas in the page: its size, the number of distinct colours in its pixels and
// in its last row, and the text cell [column, row] (from 0, of the 80 by 25) of the first pixel that
// pick(r, g, b, column, row), a function's text, takes (null when none is).
async function screen(page, pick = "() => false") {
  return page.evaluate((pick) => {
    const c = document.getElementById("screen"), w = c.width, h = c.height;
    const d = c.getContext("2d").getImageData(0, 0, w, h).data;
    const want = eval(pick);
    const seen = new Set();
    let cell = null;
    for (let i = 0; i < d.length; i += 4) {
      seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
      if (!cell) {
        const p = i / 4, at = [Math.floor((p % w) / (w / 80)), Math.floor(Math.floor(p / w) / (h / 25))];
        if (want(d[i], d[i + 1], d[i + 2], at[0], at[1])) cell = at;
      }
    }
    const last = new Set();
    for (let i = (h - 1) * w * 4; i < d.length; i += 4) last.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    return { w, h, colours: seen.size, cell, last: last.size };
  }, pick);
}

async function choose(page, example) {
  await page.selectOption("#examples", example);
  await page.waitForFunction((n) => window.playground.name === n, example);
}

async function main() {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), "playground-test-"));
  const server = await startServer(tmp);
  const profile = fs.mkdtempSync(path.join(tmp, "chromium-"));
  const args = ["--disable-gpu", "--disable-background-networking", "--disable-component-update",
    "--disable-sync", "--no-first-run"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const context = await playwright.chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath, headless: true, args, viewport: { width: 1500, height: 820 },
    acceptDownloads: true,
  });
  const page = context.pages()[0] || await context.newPage();
  const problems = [];
  page.on("pageerror", (e) => problems.push(e.message));
  const measured = {};
  try {
    await check("hello's output and exit status appear in the page", async () => {
      await page.goto(server.url);
      await page.waitForFunction(() => window.playground && window.playground.ready);
      assert(await page.inputValue("#source") !== "", "hello.c is not in the editor");
      await page.click("#run");
      const status = await ended(page);
      assert(status === "exit status 0", `status: ${status}`);
      const out = await page.textContent("#stdout");
      assert(out === "Hello, world!\n", `stdout: ${JSON.stringify(out)}`);
      Object.assign(measured, await page.evaluate(() => {
        const t = window.playground.times;
        const entries = performance.getEntriesByType("resource")
          .concat(performance.getEntriesByType("navigation"));
        const files = entries.filter((e) => !e.name.includes("/api/"));
        return {
          firstOutput: t.firstOutput, build: t.built - t.build, emulator: t.emulator - t.built,
          toOutput: t.firstOutput - t.emulator, click: t.build,
          bytes: files.reduce((n, e) => n + e.encodedBodySize, 0),
          files: files.map((e) => [e.name.replace(/^.*\//, ""), e.encodedBodySize]),
        };
      }));
      // The emulator is stopped once the program has ended: no worker is left running.
      await page.waitForFunction(() => window.playground.ci === null);
      assert(page.workers().length === 0, `${page.workers().length} workers still run`);
    });

    await check("the download is the program mivo-dos build makes", async () => {
      const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
      assert(download.suggestedFilename() === "HELLO.COM", download.suggestedFilename());
      const got = fs.readFileSync(await download.path());
      const dir = fs.mkdtempSync(path.join(tmp, "build-"));
      fs.writeFileSync(path.join(dir, "hello.c"), await page.inputValue("#source"));
      execFileSync("python3", [MIVO_DOS, "build", "--mivo", mivo, "hello.c"], { cwd: dir });
      assert(got.equals(fs.readFileSync(path.join(dir, "HELLO.COM"))), "the bytes differ");
    });

    await check("a source line lights its assembly, an assembly line its source line", async () => {
      // hello.c line 5: puts("Hello, world!");
      const box = await page.locator("#source").boundingBox();
      const line = await page.evaluate(() => parseFloat(getComputedStyle(document.getElementById("source")).lineHeight));
      await page.mouse.click(box.x + 60, box.y + 4 + line * 4.5);
      const lit = await page.$$eval("#assembly .al.lit", (els) => els.map((e) => [e.textContent, e.dataset.line]));
      assert(lit.length > 0, "no assembly line lit");
      assert(lit.every(([, l]) => l === "5"), JSON.stringify(lit));
      assert(lit.some(([t]) => t === "CALL _puts"), JSON.stringify(lit));
      assert(await page.$eval("#gutter div[data-line='5']", (e) => e.classList.contains("lit")), "line 5 unlit");
      // The head and the literal pool belong to no line.
      const frame = await page.$$eval("#assembly .al.frame", (els) => els.map((e) => e.dataset.part));
      assert(frame.includes("head") && frame.includes("pool") && frame.includes("trailer"), frame.join());
      await page.hover("#assembly .al >> text=RET");
      assert(await page.$eval("#gutter div[data-line='6']", (e) => e.classList.contains("lit")), "line 6 unlit");
      assert(!(await page.$eval("#gutter div[data-line='5']", (e) => e.classList.contains("lit"))), "line 5 still lit");
      await page.mouse.click(box.x + 60, box.y + 4 + line * 4.5);
      if (shots) await page.screenshot({ path: path.join(shots, "playground-hello.png") });
    });

    await check("a keyboard program is played with key presses", async () => {
      await choose(page, "hilo.c");
      await page.click("#run");
      // (The emulator reports the console's output a line at a time: the prompt comes with
      // the guess typed after it.)
      await page.waitForFunction(() => /I am thinking of a number from 1 to 100\.\n$/.test(document.getElementById("stdout").textContent), null, { timeout: 30000 })
        .catch(async (e) => { throw new Error(`${e.message}: stdout ${JSON.stringify(await page.textContent("#stdout"))}, status ${await page.textContent("#status")}`); });
      let low = 1, high = 100, tries = 0, done = false;
      while (!done && tries < 10) {
        const guess = Math.floor((low + high) / 2);
        tries++;
        const before = (await page.textContent("#stdout")).length;
        await page.focus("#screen");
        await page.keyboard.type(String(guess), { delay: 30 });
        await page.keyboard.press("Enter");
        await page.waitForFunction((n) => {
          const t = document.getElementById("stdout").textContent.slice(n);
          return /higher|lower|Yes,/.test(t);
        }, before, { timeout: 20000 });
        const reply = (await page.textContent("#stdout")).slice(before);
        const prompt = `Try ${String(tries).padStart(2)} of 10: ${guess}\n`;
        assert(reply.startsWith(prompt), `not ${JSON.stringify(prompt)}: ${JSON.stringify(reply)}`);
        if (reply.includes("Yes,")) done = true;
        else if (reply.includes("higher")) low = guess + 1;
        else high = guess - 1;
      }
      assert(done, "the number was not found in ten tries");
      const status = await ended(page);
      assert(status === `exit status ${tries}`, `status: ${status} after ${tries} tries`);
      if (shots) await page.screenshot({ path: path.join(shots, "playground-hilo.png") });
    });

    await check("snake: the text screen in colour, steered with the cursor keys, ended by Esc", async () => {
      // The head (@) is light green, within the field (columns 20 to 59, rows 3 to 20 of the
      // screen: snake.c's LEFT, TOP, W and H); GAME OVER is light red, a colour nothing else
      // on the screen has. (DOSBox's own start-up lines, before the program, have colours too.)
      const head = "(r, g, b, x, y) => g > 200 && r > 40 && r < 128 && b > 40 && b < 128 && x >= 20 && x < 60 && y >= 3 && y < 21";
      const gameOver = "(r, g, b) => r > 200 && g > 40 && g < 128 && b > 40 && b < 128";
      await choose(page, "snake.c");
      await page.click("#run");
      // The wall, the snake, then the score and the food: black and five colours.
      let shown = null, at = null;
      for (let t = Date.now(); !(at && shown.colours >= 6) && Date.now() - t < 20000;) {
        shown = await screen(page, head);
        at = shown.cell;
      }
      assert(at, "no snake on the screen");
      assert(shown.w === 640 && shown.h === 400, `the text screen is ${shown.w} by ${shown.h}`);
      assert(shown.colours >= 6, `${shown.colours} colours on the screen`);
      await page.focus("#screen");
      // Each key turns the snake (it starts rightwards): its head goes two cells that way.
      for (const [key, dx, dy] of [["ArrowUp", 0, -1], ["ArrowLeft", -1, 0], ["ArrowDown", 0, 1]]) {
        const from = at;
        await page.keyboard.press(key);
        const gone = () => at ? (at[0] - from[0]) * dx + (at[1] - from[1]) * dy : 0;
        for (let t = Date.now(); gone() < 2 && Date.now() - t < 3000;) at = (await screen(page, head)).cell;
        assert(gone() >= 2, `after ${key} the head went from ${from} to ${at}`);
      }
      if (shots) await page.screenshot({ path: path.join(shots, "playground-snake.png") });
      await page.keyboard.press("Escape");
      await page.waitForFunction(`(() => {
        const c = document.getElementById("screen"), d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
        const red = ${gameOver};
        for (let i = 0; i < d.length; i += 4) if (red(d[i], d[i + 1], d[i + 2])) return true;
        return false;
      })()`, null, { timeout: 10000, polling: "raf" })
        .catch(() => { throw new Error("no GAME OVER on the screen"); });
      // The exit status is the score: a few steps seldom reach the food.
      const status = await ended(page);
      assert(/^exit status [0-9]$/.test(status), `status: ${status}`);
    });

    await check("Stop and Build & Run end a program that waits in delay (the BIOS's wait)", async () => {
      const running = () => page.waitForFunction(() => document.getElementById("status").textContent === "(running)", null, { timeout: 30000 });
      await page.click("#run");   // snake.c again
      await running();
      await page.click("#stop");
      assert(await page.textContent("#status") === "(stopped)", await page.textContent("#status"));
      await page.click("#run");
      await running();
      // Build & Run with snake running (the plasma's check that follows goes on from here):
      // of the three emulators started, only the last one's worker is left.
      await choose(page, "plasma.c");
      await page.click("#run");
      await running();
      for (let t = Date.now(); page.workers().length !== 1 && Date.now() - t < 10000;) await page.waitForTimeout(50);
      assert(page.workers().length === 1, `${page.workers().length} workers run`);
    });

    await check("plasma: mode 13h in many colours, ended by a key", async () => {
      if (await page.textContent("#status") !== "(running)") {
        await choose(page, "plasma.c");
        await page.click("#run");
      }
      // The picture is whole once its last row has the colours of the waves.
      let shown = null;
      for (let t = Date.now(); Date.now() - t < 20000;) {
        shown = await screen(page);
        if (shown.w === 320 && shown.colours >= 64 && shown.last >= 32) break;
      }
      assert(shown.w === 320 && shown.h === 200, `the screen is ${shown.w} by ${shown.h}`);
      assert(shown.colours >= 64 && shown.last >= 32,
        `${shown.colours} colours on the screen, ${shown.last} in its last row`);
      // The palette turns at every retrace: the picture changes while it runs.
      const before = await page.evaluate(() => document.getElementById("screen").toDataURL());
      await page.waitForFunction((b) => document.getElementById("screen").toDataURL() !== b, before, { timeout: 5000 });
      if (shots) await page.screenshot({ path: path.join(shots, "playground-plasma.png") });
      await page.focus("#screen");
      await page.keyboard.press("Space");
      const status = await ended(page, 10000);
      assert(status === "exit status 0", `status: ${status}`);
    });

    await check("an error's message names FILE:LINE:COLUMN and marks its line", async () => {
      await page.selectOption("#examples", "");
      await page.fill("#source", BAD_C);
      await page.click("#run");
      await page.waitForSelector("#messages li");
      const text = await page.textContent("#messages li");
      assert(text === "prog.c:5:14: error: invalid expression", text);
      assert((await page.textContent("#status")) === "(not built)", "a program ran");
      assert(await page.$eval("#gutter div[data-line='5']", (e) => e.classList.contains("err")), "line 5 unmarked");
      assert(!(await page.$eval("#gutter div[data-line='4']", (e) => e.classList.contains("err"))), "line 4 marked");
      await page.click("#messages li");
      const caret = await page.evaluate(() => {
        const s = document.getElementById("source");
        const before = s.value.slice(0, s.selectionStart).split("\n");
        return [before.length, before[before.length - 1].length + 1, document.activeElement.id];
      });
      assert(JSON.stringify(caret) === JSON.stringify([5, 14, "source"]), JSON.stringify(caret));
    });

    await check("calls without the key or from another origin are refused", async () => {
      const url = new URL(server.url);
      const body = JSON.stringify({ source: "main(){}", name: "x.c" });
      const post = (target, headers) => fetch(target, { method: "POST", body,
        headers: { "Content-Type": "application/json", ...headers } });
      const cases = [
        [new URL("/api/build", url), {}],
        [new URL("/" + "A".repeat(32) + "/api/build", url), {}],
        [new URL("api/build", url), { Origin: "http://example.com" }],
        [new URL("api/build", url), { Origin: `http://localhost:${Number(url.port) + 1}` }],
      ];
      for (const [target, headers] of cases) {
        const res = await post(target, headers);
        assert(res.status === 403, `${target} ${JSON.stringify(headers)}: ${res.status}`);
      }
      // The page's own origin is taken (as the browser sends it).
      const res = await post(new URL("api/build", url), { Origin: url.origin });
      assert(res.status === 200 && (await res.json()).ok, "the page's own call was refused");
      // A page of another origin in the browser: its call is refused by the server.
      const other = await context.newPage();
      await other.goto("about:blank");
      const status = await other.evaluate(async (target) => {
        try {
          const r = await fetch(target, { method: "POST", headers: { "Content-Type": "application/json" }, body: "{}" });
          return r.status;
        } catch (e) {
          return "blocked";
        }
      }, new URL("api/build", url).href);
      assert(status === "blocked" || status === 403, `another origin's call: ${status}`);
      await other.close();
    });
  } finally {
    await context.close();
    server.proc.kill("SIGINT");
    await new Promise((r) => server.proc.once("exit", r));
    fs.rmSync(tmp, { recursive: true, force: true });
  }
  if (problems.length) console.log(`page errors: ${problems.join("; ")}`);
  if (measured.bytes) {
    console.log(`measured: first output ${measured.firstOutput.toFixed(0)} ms after the page began loading ` +
      `(Build & Run clicked at ${measured.click.toFixed(0)} ms; build ${measured.build.toFixed(0)} ms, ` +
      `emulator start ${measured.emulator.toFixed(0)} ms, to the first output ${measured.toOutput.toFixed(0)} ms); ` +
      `${measured.bytes} bytes loaded: ${measured.files.map(([n, b]) => `${n || "page"} ${b}`).join(", ")}`);
  }
  const passed = results.filter(([, ok]) => ok).length;
  console.log(`${passed} passed, ${results.length - passed} failed`);
  process.exit(passed === results.length && !problems.length ? 0 : 1);
}

main().catch((e) => {
  console.log(`FAIL ${e.stack || e}`);
  process.exit(1);
});
