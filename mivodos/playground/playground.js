// The playground's page: the C editor, the build (the server's api/build, which runs
// mivo-dos build --listing-json), the assembly linked to the source both ways, the messages,
// and the program run in the browser's DOSBox (npm's emulators package) with the screen, the
// keyboard, standard output and the exit status.
//
// The run: the reply holds the program and ERRTO.COM, the starter that mivo-dos run puts in
// front of a program. DOSBox gets the drives as mivo-dos run lays them out (C: an empty
// current drive, D: the program, E: the starter) and starts the starter, which runs the
// program with the keyboard as its standard input and the screen as its standard output, and
// its standard error into the file E:\E. The emulator reports every character written to
// DOS's console device, and the messages of DOSBox's own commands (onStdout); the program's
// standard output is what comes after the emulator's log says it executes D:\PROGRAM.
// Until the page takes the emulator's events, the emulator keeps the output and the log in
// two queues, which lose their order: DOSBox's start-up lines therefore wait (a pause) for a
// key that the page sends once it has them. When the program ends, the starter writes its
// exit status into E:\RC, which the page reads (fsReadFile) every POLL_MS; then the emulator
// is stopped, so that a page left open costs nothing.
"use strict";

const POLL_MS = 150;
const EXIT_MS = 500;
const $ = (id) => document.getElementById(id);

// KeyboardEvent.code -> the emulator's key codes (those of GLFW).
const KEYS = (() => {
  const k = { Space: 32, Quote: 39, Comma: 44, Minus: 45, Period: 46, Slash: 47, Semicolon: 59,
    Equal: 61, BracketLeft: 91, Backslash: 92, BracketRight: 93, Backquote: 96, Escape: 256,
    Enter: 257, Tab: 258, Backspace: 259, Insert: 260, Delete: 261, ArrowRight: 262,
    ArrowLeft: 263, ArrowDown: 264, ArrowUp: 265, PageUp: 266, PageDown: 267, Home: 268,
    End: 269, CapsLock: 280, ScrollLock: 281, NumLock: 282, Pause: 284, ShiftLeft: 340,
    ControlLeft: 341, AltLeft: 342, ShiftRight: 344, ControlRight: 345, AltRight: 346,
    NumpadDecimal: 330, NumpadDivide: 331, NumpadMultiply: 332, NumpadSubtract: 333,
    NumpadAdd: 334, NumpadEnter: 335 };
  for (let i = 0; i < 10; i++) { k["Digit" + i] = 48 + i; k["Numpad" + i] = 320 + i; }
  for (let i = 0; i < 26; i++) k["Key" + String.fromCharCode(65 + i)] = 65 + i;
  for (let i = 1; i <= 12; i++) k["F" + i] = 289 + i;
  return k;
})();

const page = {
  examples: [],
  name: "prog.c",
  reply: null,        // the last build's reply
  ci: null,           // the running emulator
  run: null,          // what the running program has given: {out, started, ended, ...}
  sourceLit: null,    // the source line lit from the assembly side
  times: {},          // performance.now() of the steps, for tests and the curious
};
window.playground = page;

function setState(text) { $("state").textContent = text; }

// --- The editor: line numbers and the lines' marks behind the textarea.

function sourceLines() { return $("source").value.split("\n"); }

function renderEditor() {
  const n = Math.max(sourceLines().length, 1);
  const gutter = $("gutter"), backdrop = $("backdrop");
  if (gutter.childElementCount !== n) {
    const g = document.createDocumentFragment(), b = document.createDocumentFragment();
    for (let i = 1; i <= n; i++) {
      const d = document.createElement("div");
      d.textContent = i;
      d.dataset.line = i;
      g.appendChild(d);
      const e = document.createElement("div");
      e.dataset.line = i;
      b.appendChild(e);
    }
    gutter.replaceChildren(g);
    backdrop.replaceChildren(b);
  }
  markErrors();
  syncScroll();
}

function syncScroll() {
  const src = $("source");
  $("gutter").scrollTop = src.scrollTop;
  $("backdrop").style.transform = `translateY(${-src.scrollTop}px)`;
}

function lineHeight() {
  return parseFloat(getComputedStyle($("source")).lineHeight) || 18;
}

// The source line (from 1) at the caret, or under the mouse at y (client coordinates).
function caretLine() {
  const src = $("source");
  return src.value.slice(0, src.selectionStart).split("\n").length;
}

function lineAt(clientY) {
  const src = $("source");
  const top = src.getBoundingClientRect().top + 4;
  return Math.floor((clientY - top + src.scrollTop) / lineHeight()) + 1;
}

function markSource(line, cls) {
  for (const box of [$("gutter"), $("backdrop")]) {
    for (const el of box.querySelectorAll("." + cls)) el.classList.remove(cls);
    if (line) {
      const el = box.querySelector(`div[data-line="${line}"]`);
      if (el) el.classList.add(cls);
    }
  }
}

function markErrors() {
  for (const box of [$("gutter"), $("backdrop")]) {
    for (const el of box.querySelectorAll(".err")) el.classList.remove("err");
  }
  const messages = page.reply ? page.reply.messages : [];
  for (const m of messages) {
    if (m.kind !== "error" || m.file !== page.name || !m.line) continue;
    for (const box of [$("gutter"), $("backdrop")]) {
      const el = box.querySelector(`div[data-line="${m.line}"]`);
      if (el) el.classList.add("err");
    }
  }
}

// Moves the caret to line (and column, from 1) and shows it.
function goTo(line, column) {
  const src = $("source");
  const lines = sourceLines();
  let at = 0;
  for (let i = 0; i < line - 1 && i < lines.length; i++) at += lines[i].length + 1;
  const within = Math.min(Math.max((column || 1) - 1, 0), (lines[line - 1] || "").length);
  src.focus();
  src.setSelectionRange(at + within, at + within);
  const h = lineHeight();
  if ((line - 1) * h < src.scrollTop || line * h > src.scrollTop + src.clientHeight) {
    src.scrollTop = Math.max(0, (line - 3) * h);
  }
  syncScroll();
  lightFromSource(line);
}

// --- Source line <-> assembly lines.

function lightFromSource(line) {
  markSource(line, "lit");
  const asm = $("assembly");
  for (const el of asm.querySelectorAll(".al.lit")) el.classList.remove("lit");
  if (!line) return;
  const hits = asm.querySelectorAll(`.al[data-file="${CSS.escape(page.name)}"][data-line="${line}"]`);
  for (const el of hits) el.classList.add("lit");
  if (hits.length) {
    const first = hits[0], box = asm.getBoundingClientRect(), r = first.getBoundingClientRect();
    if (r.top < box.top || r.bottom > box.bottom) asm.scrollTop += r.top - box.top - 40;
  }
}

function lightFromAssembly(el) {
  const asm = $("assembly");
  for (const e of asm.querySelectorAll(".al.lit")) e.classList.remove("lit");
  if (!el || !el.dataset.line || el.dataset.file !== page.name) { markSource(null, "lit"); return; }
  const line = Number(el.dataset.line);
  for (const e of asm.querySelectorAll(`.al[data-file="${CSS.escape(el.dataset.file)}"][data-line="${line}"]`)) {
    e.classList.add("lit");
  }
  markSource(line, "lit");
  const src = $("source"), h = lineHeight();
  if ((line - 1) * h < src.scrollTop || line * h > src.scrollTop + src.clientHeight) {
    src.scrollTop = Math.max(0, (line - 3) * h);
    syncScroll();
  }
}

function renderAssembly(modules) {
  const asm = $("assembly");
  const out = document.createDocumentFragment();
  for (const mod of modules) {
    if (modules.length > 1 || mod.optimized) {
      const h = document.createElement("div");
      h.className = "module";
      h.textContent = mod.source + (mod.optimized ? " (after -O)" : "");
      out.appendChild(h);
    }
    for (const a of mod.assembly) {
      const d = document.createElement("div");
      d.className = "al";
      d.textContent = a.text;
      if (a.line) {
        d.dataset.file = a.file;
        d.dataset.line = a.line;
        d.title = `${a.file}:${a.line}`;
      } else {
        d.classList.add("frame");
        d.dataset.part = a.part || "none";
        d.title = { head: "the head of the file", pool: "the literal pool",
          trailer: "the end of the file" }[a.part] || "no source line";
      }
      out.appendChild(d);
    }
  }
  asm.replaceChildren(out);
  asm.classList.remove("stale");
}

function renderMessages(messages) {
  const ul = $("messages");
  const out = document.createDocumentFragment();
  for (const m of messages) {
    const li = document.createElement("li");
    li.className = m.kind;
    let text;
    if (m.file && m.line) {
      text = `${m.file}:${m.line}:${m.column || 1}: ${m.kind}: ${m.message}`;
      li.dataset.file = m.file;
      li.dataset.line = m.line;
      li.dataset.column = m.column || 1;
      if (m.file === page.name) li.addEventListener("click", () => goTo(m.line, m.column));
    } else {
      text = m.text;
    }
    li.textContent = text;
    out.appendChild(li);
  }
  ul.replaceChildren(out);
}

// --- Building.

async function build() {
  const options = { no: $("opt-no").checked, O: $("opt-O").checked, exe: $("opt-exe").checked };
  const res = await fetch("api/build", {
    method: "POST", headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ source: $("source").value, name: page.name, options }),
  });
  if (!res.ok) throw new Error(`the server said ${res.status}: ${(await res.text()).trim()}`);
  return res.json();
}

function bytes(b64) {
  const s = atob(b64), a = new Uint8Array(s.length);
  for (let i = 0; i < s.length; i++) a[i] = s.charCodeAt(i);
  return a;
}

async function buildAndRun() {
  $("run").disabled = true;
  page.times.build = performance.now();
  try {
    await stopProgram();
    setState("building…");
    $("stdout").textContent = "";
    $("stderr").textContent = "";
    $("status").textContent = "";
    const reply = await build();
    page.times.built = performance.now();
    page.reply = reply;
    renderMessages(reply.messages);
    renderAssembly(reply.modules);
    markErrors();
    lightFromSource(caretLine());
    $("download").disabled = !reply.ok;
    if (!reply.ok) {
      setState("the build failed");
      $("status").textContent = "(not built)";
      return;
    }
    await startProgram(reply);
  } catch (err) {
    setState(String(err.message || err));
  } finally {
    $("run").disabled = false;
  }
}

function download() {
  const r = page.reply;
  if (!r || !r.ok) return;
  const url = URL.createObjectURL(new Blob([bytes(r.image)], { type: "application/octet-stream" }));
  const a = document.createElement("a");
  a.href = url;
  a.download = r.program;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

// --- Running.

function showStdout() { $("stdout").textContent = page.run ? page.run.out : ""; }

async function startProgram(reply) {
  setState("starting DOSBox…");
  const run = { out: "", started: false, ended: false, reply, lastKey: performance.now(),
    poll: null, frame: null };
  page.run = run;
  const marker = `[LOG_EXEC]Execute D:\\${reply.dos_name}`;
  const ci = await emulators.dosboxWorker([
    reply.config,
    { path: `P/${reply.dos_name}`, contents: bytes(reply.image) },
    { path: "IO/ERRTO.COM", contents: bytes(reply.starter) },
    { path: "C/.mivo", contents: new Uint8Array(0) },
  ]);
  if (page.run !== run) { ci.exit(); return; }
  page.ci = ci;
  page.times.emulator = performance.now();
  const events = ci.events();
  events.onMessage((type, ...args) => {
    const text = args.join(" ");
    if (!run.started && text.startsWith(marker)) {
      run.started = true;
      page.times.started = performance.now();
      setState(`${reply.program} runs`);
      $("status").textContent = "(running)";
    }
  });
  events.onStdout((text) => {
    if (!run.started || run.ended) return;
    if (!page.times.firstOutput) page.times.firstOutput = performance.now();
    run.out += text.replace(/\r\n/g, "\n");
    showStdout();
  });
  events.onFrameSize((w, h) => {
    const c = $("screen");
    c.width = w;
    c.height = h;
  });
  events.onFrame((rgb, rgba) => paint(rgb, rgba));
  // The start-up lines pause before the starter: from here on the log and the output come
  // in the order they were made, so the program's output is told from DOSBox's own.
  ci.simulateKeyPress(KEYS.Enter);
  $("stop").disabled = false;
  $("screen").focus();
  run.poll = setInterval(() => poll(run), POLL_MS);
}

function paint(rgb, rgba) {
  const c = $("screen"), w = c.width, h = c.height;
  if (!w || !h) return;
  const ctx = c.getContext("2d");
  const img = ctx.createImageData(w, h);
  if (rgba) {
    img.data.set(rgba.subarray(0, img.data.length));
  } else if (rgb) {
    const d = img.data;
    for (let i = 0, j = 0; j < d.length && i + 2 < rgb.length; i += 3, j += 4) {
      d[j] = rgb[i]; d[j + 1] = rgb[i + 1]; d[j + 2] = rgb[i + 2]; d[j + 3] = 255;
    }
  } else {
    return;
  }
  ctx.putImageData(img, 0, 0);
}

async function readText(ci, path) {
  try {
    return new TextDecoder("latin1").decode(await ci.fsReadFile(path));
  } catch (e) {
    return "";
  }
}

async function poll(run) {
  const ci = page.ci;
  if (!ci || run.ended || run.busy) return;
  run.busy = true;
  try {
    const rc = (await readText(ci, "IO/RC")).trim();
    if (rc) {
      run.ended = true;
      const err = await readText(ci, "IO/E");
      $("stderr").textContent = err.replace(/\r\n/g, "\n");
      let status;
      if (/^[0-9]+$/.test(rc)) {
        status = `exit status ${rc}`;
        run.status = Number(rc);
      } else if (rc[0] === "X") {
        status = `DOS refused to start the program (DOS error ${rc.slice(1)})`;
      } else {
        status = "the program was not started (DOSBox could not be shut in)";
      }
      $("status").textContent = status;
      setState(`${run.reply.program} has ended`);
      page.times.ended = performance.now();
      await stopProgram(true);
      return;
    }
    const timeout = (run.reply.timeout || 60) * 1000;
    if (performance.now() - run.lastKey > timeout) {
      run.ended = true;
      run.status = 124;
      $("status").textContent = `stopped: ${run.reply.timeout} seconds without a key pressed (124)`;
      setState(`${run.reply.program} was stopped`);
      await stopProgram(true);
    }
  } finally {
    run.busy = false;
  }
}

// Stops the emulator (its worker ends); the screen keeps the last picture. DOSBox does not
// take the request to exit while the program waits in the BIOS's wait (INT 15h function
// 86h, the C library's delay), nor after it: when it has not exited within EXIT_MS, its
// worker is ended all the same, by the emulator's own means for that (the transport's exit,
// of the worker that dosboxWorker made; emulators at the version npm-packages.txt pins).
async function stopProgram(ended) {
  const run = page.run, ci = page.ci;
  if (run) {
    clearInterval(run.poll);
    if (!ended && !run.ended) {
      run.ended = true;
      $("status").textContent = "(stopped)";
      setState("stopped");
    }
  }
  page.ci = null;
  $("stop").disabled = true;
  if (ci) {
    const exited = ci.exit().then(() => true, () => true);
    const late = new Promise((resolve) => setTimeout(() => resolve(false), EXIT_MS));
    if (!(await Promise.race([exited, late]))) {
      const transport = ci.transport;
      if (transport && typeof transport.exit === "function") transport.exit();
    }
  }
}

function onKey(e, pressed) {
  const code = KEYS[e.code];
  if (code === undefined || !page.ci) return;
  e.preventDefault();
  if (page.run) page.run.lastKey = performance.now();
  page.ci.sendKeyEvent(code, pressed);
}

// --- Examples and start-up.

async function loadExamples() {
  const res = await fetch("api/examples");
  if (!res.ok) return;
  page.examples = await res.json();
  const sel = $("examples");
  for (const ex of page.examples) {
    const o = document.createElement("option");
    o.value = ex.name;
    o.textContent = ex.name;
    sel.appendChild(o);
  }
}

function chooseExample(name) {
  const ex = page.examples.find((e) => e.name === name);
  if (!ex) return;
  $("source").value = ex.text;
  setName(ex.name);
  page.reply = null;
  renderMessages([]);
  $("assembly").replaceChildren();
  renderEditor();
}

function setName(name) {
  page.name = name;
  $("source-name").textContent = name;
}

function init() {
  const src = $("source");
  src.addEventListener("input", () => {
    renderEditor();
    $("assembly").classList.add("stale");
  });
  src.addEventListener("scroll", syncScroll);
  for (const ev of ["keyup", "click", "select", "focus"]) {
    src.addEventListener(ev, () => lightFromSource(caretLine()));
  }
  src.addEventListener("mousemove", (e) => lightFromSource(lineAt(e.clientY)));
  src.addEventListener("mouseleave", () => lightFromSource(document.activeElement === src ? caretLine() : null));
  src.addEventListener("keydown", (e) => {
    if (e.key === "Tab") {
      e.preventDefault();
      src.setRangeText("    ", src.selectionStart, src.selectionEnd, "end");
      renderEditor();
    } else if (e.key === "Enter" && (e.ctrlKey || e.metaKey)) {
      e.preventDefault();
      buildAndRun();
    }
  });
  const asm = $("assembly");
  asm.addEventListener("mouseover", (e) => lightFromAssembly(e.target.closest(".al")));
  asm.addEventListener("click", (e) => {
    const el = e.target.closest(".al");
    if (el && el.dataset.line && el.dataset.file === page.name) goTo(Number(el.dataset.line), 1);
  });
  $("run").addEventListener("click", buildAndRun);
  $("stop").addEventListener("click", () => stopProgram(false));
  $("download").addEventListener("click", download);
  $("examples").addEventListener("change", (e) => {
    if (e.target.value) chooseExample(e.target.value);
    else setName("prog.c");
  });
  const screen = $("screen");
  screen.addEventListener("keydown", (e) => onKey(e, true));
  screen.addEventListener("keyup", (e) => onKey(e, false));
  screen.addEventListener("mousedown", () => screen.focus());

  emulators.pathPrefix = "emulators/";
  page.preload = emulators.wasmModules().then(() => { page.times.preloaded = performance.now(); });
  loadExamples().then(() => {
    if (!src.value) {
      const hello = page.examples.find((e) => e.name === "hello.c");
      if (hello) { chooseExample("hello.c"); $("examples").value = "hello.c"; }
    }
  }).finally(() => {
    renderEditor();
    $("run").disabled = false;
    page.ready = true;
    setState("ready");
  });
}

document.addEventListener("DOMContentLoaded", init);
