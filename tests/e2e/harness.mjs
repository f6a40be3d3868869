// Runs the real application for end-to-end tests and benchmarks: a virtual
// display (Xvfb), a private session bus, private home folders, and
// WebKitWebDriver, which starts the application in automation mode and
// drives its page over plain W3C WebDriver (fetch; no browser download).
import { spawn, spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

export const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
export const APP = process.env.TAVORIN_APP ?? join(ROOT, "build/bin/tavorin");
export const FIXTURES = join(ROOT, "tests/fixtures/pdf");

// Every limit below is generous enough for a loaded machine (shared CI
// runners, several builds at once): a test waits for a state, and a limit
// only ends a wait for a state that never comes. TAVORIN_TEST_SLOWDOWN
// multiplies them all for a slower machine still (e.g. 3 under a sanitizer).
export const SLOWDOWN = (() => {
  const factor = Number(process.env.TAVORIN_TEST_SLOWDOWN ?? 1);
  if (!Number.isFinite(factor) || factor <= 0) throw new Error("TAVORIN_TEST_SLOWDOWN is a positive number");
  return factor;
})();
/** `ms` scaled for this machine. */
export const limit = (ms) => Math.round(ms * SLOWDOWN);

// The longest any one state is waited for unless a longer wait is asked for.
const WAIT_MS = 120_000;
// WebDriver waits for ever when the application never enables automation;
// a start on a machine loaded several times over takes a minute or more.
const SESSION_TIMEOUT_MS = 300_000;
const COMMAND_TIMEOUT_MS = 300_000;
const SCREENS = join(ROOT, "build/e2e-screens");

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

/**
 * Waits until `predicate` (sync or async) answers something true and answers
 * that. A predicate that throws counts as "not yet" (a page being reloaded);
 * the last error is kept for the message. The wait is never shorter than two
 * minutes (times SLOWDOWN): `timeout` can only lengthen it. When it ends
 * without the state, the error names `what` and the last answer, with a
 * screenshot of `session` (when given) in build/e2e-screens.
 */
export async function waitFor(predicate, { timeout = 0, what = String(predicate), session = null, interval = 100 } = {}) {
  const ms = limit(Math.max(timeout, WAIT_MS));
  const end = Date.now() + ms;
  let last;
  for (;;) {
    try {
      const value = await predicate();
      if (value) return value;
      last = { value };
    } catch (error) {
      last = { error };
    }
    if (Date.now() > end) break;
    await sleep(interval);
  }
  const seen = "error" in last ? `last error: ${last.error?.message ?? last.error}` : `last answer: ${JSON.stringify(last.value)}`;
  let shot = "";
  if (session) {
    const name = `timeout-${String(what).replace(/[^\p{L}\p{N}]+/gu, "-").slice(0, 60)}-${Date.now()}`;
    shot = await screenshot(session, name).then((file) => `; screenshot ${file}`, () => "");
  }
  throw new Error(`waited ${Math.round(ms / 1000)} s for ${oneLine(what)}; ${seen}${shot}`);
}

/** Resolves as `promise` does; fails, naming `what`, when it has not settled within the limit (as for waitFor). */
export function within(promise, what, { timeout = 0 } = {}) {
  const ms = limit(Math.max(timeout, WAIT_MS));
  let timer;
  const late = new Promise((_, fail) => {
    timer = setTimeout(() => fail(new Error(`waited ${Math.round(ms / 1000)} s for ${oneLine(what)}`)), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

/**
 * For a check that something does not happen (a refused navigation, say):
 * gives it a moment to happen anyway. A busy machine can only make such a
 * check miss a fault, never fail it; where a later state proves the same,
 * wait for that state instead.
 */
export const quietMoment = () => sleep(limit(1000));

const oneLine = (text) => {
  const line = String(text).replace(/\s+/g, " ").trim();
  return line.length > 300 ? line.slice(0, 300) + "…" : line;
};

function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once("error", fail);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

// Starts a program; answers it with the first line it prints on `fd`.
function startWithLine(command, args, options, fd) {
  const stdio = ["ignore", "pipe", "pipe"];
  if (fd === 3) stdio.push("pipe");
  const child = spawn(command, args, { ...options, stdio });
  return new Promise((done, fail) => {
    let text = "";
    const stream = child.stdio[fd];
    const timer = setTimeout(() => fail(new Error(`${command} did not start`)), limit(WAIT_MS));
    stream.on("data", (chunk) => {
      text += chunk;
      const newline = text.indexOf("\n");
      if (newline >= 0) {
        clearTimeout(timer);
        done({ child, line: text.slice(0, newline).trim() });
      }
    });
    child.once("exit", (code) => {
      clearTimeout(timer);
      fail(new Error(`${command} ended early (${code})`));
    });
  });
}

// Xvfb keeps the memory it frees. A web view painting without a GPU sends
// each frame through two window-sized pixmaps, made and freed every frame;
// with glibc's defaults Xvfb's heap shrank after them whenever its top held
// more than twice their size, and the next frame mapped it afresh, which on
// a virtual machine took longer than a frame (whether it shrank hung on
// what earlier windows had left in the heap).
const DISPLAY_SERVER_HEAP = [
  process.env.GLIBC_TUNABLES,
  // the largest a heap block may be (32 MB), and frees never given back below 256 MB
  "glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=268435456",
]
  .filter(Boolean)
  .join(":");

/** The command, the state and the parent of process `pid`, or null once it is gone. */
export function processStat(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    const close = stat.lastIndexOf(")");
    // After the command's closing parenthesis: the state, then the parent.
    const [state, parent] = stat.slice(close + 2).split(" ");
    return { command: stat.slice(stat.indexOf("(") + 1, close), state, parent: Number(parent) };
  } catch {
    return null;
  }
}

/** The processes whose parent is `parent` (none for no parent). */
export function childProcesses(parent) {
  if (!parent) return [];
  return readdirSync("/proc")
    .filter((entry) => /^\d+$/.test(entry) && processStat(entry)?.parent === parent)
    .map(Number);
}

/** Whether process `pid` has ended (gone, or a zombie not yet reaped). */
export function ended(pid) {
  const stat = processStat(pid);
  return !stat || stat.state === "Z";
}

/** A display, a session bus and private folders for one group of tests. */
export class Desktop {
  /** `screen`: the display's size, width x height. */
  static async start({ screen = "1280x900" } = {}) {
    const desktop = new Desktop();
    desktop.home = mkdtempSync(join(tmpdir(), "tavorin-e2e-"));
    const xvfb = await startWithLine(
      "Xvfb",
      // -noreset: the display is not rebuilt each time its last program ends
      // (between two sessions), so the next one never meets it half-made.
      ["-displayfd", "3", "-screen", "0", `${screen}x24`, "-nolisten", "tcp", "-noreset"],
      { env: { ...process.env, GLIBC_TUNABLES: DISPLAY_SERVER_HEAP } },
      3,
    );
    desktop.children.push(xvfb.child);
    const bus = await startWithLine("dbus-daemon", ["--session", "--nofork", "--print-address=1"], {}, 1);
    desktop.children.push(bus.child);
    desktop.env = {
      ...process.env,
      DISPLAY: `:${xvfb.line}`,
      DBUS_SESSION_BUS_ADDRESS: bus.line,
      HOME: desktop.home,
      XDG_DATA_HOME: join(desktop.home, "data"),
      XDG_CACHE_HOME: join(desktop.home, "cache"),
      XDG_CONFIG_HOME: join(desktop.home, "config"),
      TMPDIR: desktop.home,
      NO_AT_BRIDGE: "1",
      // The page's own language, so tests find its texts as written.
      LANGUAGE: "ru",
      LANG: "ru_RU.UTF-8",
    };
    delete desktop.env.WAYLAND_DISPLAY;
    delete desktop.env.TAVORIN_SELFTEST;
    return desktop;
  }

  constructor() {
    this.children = [];
    this.drivers = [];
  }

  get dataDir() {
    return join(this.env.XDG_DATA_HOME, "app.tavorin.desktop");
  }

  /**
   * Waits until the page's local storage holds `key` = `value` on disk, as a
   * restart reads it: the web view writes a change a little later, as a row
   * of the key (UTF-8) and the value (UTF-16). Wait for the last change made.
   */
  waitForStoredItem(key, value, { session = null } = {}) {
    const folder = join(this.dataDir, "webdata/localstorage");
    const row = Buffer.concat([Buffer.from(key), Buffer.from(value, "utf16le")]);
    return waitFor(() => existsSync(folder) && readdirSync(folder).some((name) => readFileSync(join(folder, name)).includes(row)), {
      what: `local storage to hold ${key} = ${value} on disk`,
      session,
    });
  }

  /** A WebDriver server for this desktop; `extraEnv` reaches the application. */
  async driver(extraEnv = {}) {
    const driver = new WebDriver(null);
    driver.restart = () => this.#serve(driver, extraEnv);
    await driver.restart();
    return driver;
  }

  // Starts a WebDriver server for `driver` (in place of the one it had).
  async #serve(driver, extraEnv) {
    const port = await freePort();
    const child = spawn("WebKitWebDriver", [`--port=${port}`], {
      env: { ...this.env, ...extraEnv },
      stdio: ["ignore", "ignore", "pipe"],
    });
    this.children.push(child);
    driver.server?.kill("SIGTERM");
    driver.server = child;
    driver.base = `http://127.0.0.1:${port}`;
    driver.pid = child.pid;
    driver.said = "";
    // Read as it comes, so that a full pipe never stops the server or the
    // application (which writes to the same stream); its end is kept for errors.
    child.stderr.on("data", (chunk) => {
      if (driver.server !== child) return;
      driver.said = (driver.said + chunk).slice(-4000);
      if (String(chunk).includes(APP_START_FAILED)) driver.startFailures += 1;
    });
    await waitFor(() => driver.request("GET", "/status").then(() => true), { what: "WebKitWebDriver to start", interval: 50 });
  }

  /** Starts the application directly (no WebDriver), e.g. as a second launch. */
  launch(args, extraEnv = {}) {
    const child = spawn(APP, args, { env: { ...this.env, ...extraEnv }, stdio: ["ignore", "pipe", "pipe"] });
    this.children.push(child);
    let output = "";
    child.stdout.on("data", (chunk) => (output += chunk));
    child.stderr.on("data", (chunk) => (output += chunk));
    child.output = () => output;
    child.finished = new Promise((done) => child.once("exit", (code, signal) => done({ code, signal })));
    return child;
  }

  /** Asks the window titled `title` to close, as a window manager would; false when there is none. */
  closeWindow(title) {
    const tool = join(ROOT, "build/bin/e2e-close-window");
    const result = spawnSync(tool, [title], { env: this.env });
    if (result.status === 2 || result.error) throw new Error(`e2e-close-window failed (${result.status})`);
    return result.status === 0;
  }

  /** Ends every program it started (given a while to end on its own), then removes the private folders. */
  async stop() {
    const running = (child) => child.exitCode === null && child.signalCode === null;
    const ended = (child) => new Promise((done) => (running(child) ? child.once("exit", done) : done()));
    const alive = this.children.reverse().filter(running);
    for (const child of alive) child.kill("SIGTERM");
    let timer;
    const grace = new Promise((done) => (timer = setTimeout(done, limit(10_000), "late")));
    for (const child of alive) {
      if ((await Promise.race([ended(child), grace])) === "late") break;
    }
    clearTimeout(timer);
    for (const child of alive) if (running(child)) child.kill("SIGKILL");
    await Promise.all(alive.map(ended));
    rmSync(this.home, { recursive: true, force: true });
  }
}

// What the application prints when it cannot start (no display, say).
const APP_START_FAILED = "не удалось запустить приложение";
const START_FAILED = Symbol("the application did not start");

export class WebDriver {
  /** `pid`: the server's process, whose children are the applications it starts. */
  constructor(base, pid = null) {
    this.base = base;
    this.pid = pid;
    /** The end of what the server and the applications it started wrote to stderr. */
    this.said = "";
    /** How many applications it started said they could not start. */
    this.startFailures = 0;
    /** Replaces the server with a new one (set by the desktop that started it). */
    this.restart = null;
  }

  async request(method, path, body, timeoutMs = COMMAND_TIMEOUT_MS, cancel = null) {
    const ms = limit(Math.max(timeoutMs, COMMAND_TIMEOUT_MS));
    const timeout = AbortSignal.timeout(ms);
    const response = await fetch(this.base + path, {
      method,
      headers: { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: cancel ? AbortSignal.any([timeout, cancel]) : timeout,
    }).catch((error) => {
      throw error.name === "TimeoutError" ? new Error(`${method} ${path}: WebDriver did not answer within ${ms / 1000} s`) : error;
    });
    const answer = await response.json();
    if (!response.ok) throw new Error(`${method} ${path}: ${response.status} ${JSON.stringify(answer.value ?? answer)}`);
    return answer.value;
  }

  /** Starts the application with `args` (after --automation) and opens a session on its window. */
  async session(args = []) {
    const capabilities = {
      capabilities: {
        alwaysMatch: { "webkitgtk:browserOptions": { binary: APP, args: ["--automation", ...args] } },
      },
    };
    const before = new Set(childProcesses(this.pid));
    let created = await this.#newSession(capabilities);
    if (created === START_FAILED && this.restart) {
      // The server waits for ever for an application that has ended. Once,
      // on a machine whose display refused one start, a new server tries again.
      process.stderr.write(`# the application did not start; a new WebDriver server tries again:\n${this.said}\n`);
      await this.restart();
      before.clear();
      created = await this.#newSession(capabilities);
    }
    if (created === START_FAILED) throw new Error(`the application did not start; WebDriver and the application wrote:\n${this.said}`);
    const session = new Session(this, created.sessionId, created.capabilities);
    session.processes = childProcesses(this.pid).filter((pid) => !before.has(pid));
    // A script that waits in the page (session.run) may take long on a loaded machine.
    await session.command("POST", "/timeouts", { script: limit(COMMAND_TIMEOUT_MS) });
    await session.waitFor("return document.readyState === 'complete' && !!window.__TAVORIN__");
    return session;
  }

  // POST /session, answered early with START_FAILED once the application it
  // started says it cannot start.
  async #newSession(capabilities) {
    const failuresBefore = this.startFailures;
    const abort = new AbortController();
    let watch;
    const failed = new Promise((done) => {
      watch = setInterval(() => this.startFailures > failuresBefore && done(START_FAILED), 100);
    });
    const request = this.request("POST", "/session", capabilities, SESSION_TIMEOUT_MS, abort.signal).catch((error) => {
      if (abort.signal.aborted) return START_FAILED;
      throw this.said ? new Error(`${error.message}; WebDriver and the application wrote:\n${this.said}`) : error;
    });
    try {
      const answer = await Promise.race([request, failed]);
      if (answer === START_FAILED) abort.abort();
      return answer;
    } finally {
      clearInterval(watch);
    }
  }
}

export class Session {
  constructor(driver, id, capabilities) {
    this.driver = driver;
    this.id = id;
    this.capabilities = capabilities;
    /** The application's processes the session started. */
    this.processes = [];
  }

  command(method, path, body) {
    return this.driver.request(method, `/session/${this.id}${path}`, body);
  }

  /** Runs `body` (a function body) in the page; answers its return value. */
  execute(body, ...args) {
    return this.command("POST", "/execute/sync", { script: body, args });
  }

  /**
   * Runs an async function body in the page (its arguments in `arguments`)
   * and answers what it resolves to, or {thrown: value} for what it rejects
   * with (kept as data, not as text).
   */
  async run(body, ...args) {
    const script = `const done = arguments[arguments.length - 1];
      (async () => { ${body} })().then(
        (value) => done({ value }), (thrown) => done({ thrown: thrown instanceof Error ? String(thrown) : thrown }));`;
    const outcome = await this.command("POST", "/execute/async", { script, args });
    if ("thrown" in outcome) return { thrown: outcome.thrown };
    return outcome.value;
  }

  /**
   * Waits until `condition` (a function body run in the page) returns
   * something true, and answers that. `options` as for the harness's
   * waitFor (a number is taken as its `timeout`); a failure leaves a
   * screenshot.
   */
  waitFor(condition, options = {}) {
    const { timeout, what = condition } = typeof options === "number" ? { timeout: options } : options;
    return waitFor(() => this.execute(condition), { timeout, what, session: this });
  }

  /**
   * Clicks the element `finder` (a JavaScript expression run in the page)
   * answers, once it is there and not disabled: a step never clicks what a
   * busy machine has not drawn yet. The press is the element's own click(),
   * made once, in the script that found it.
   */
  clickWhenReady(finder, options = {}) {
    const { timeout, what = `${finder} to be there to click` } = typeof options === "number" ? { timeout: options } : options;
    return this.waitFor(`const e = (${finder}); if (!e || e.disabled || !e.isConnected) return false; e.click(); return true;`, { timeout, what });
  }

  /** Resolves once the page has drawn two more frames: what it shows now is on the screen. */
  async painted() {
    await this.run("for (let i = 0; i < 2; i++) await new Promise((done) => requestAnimationFrame(done));");
  }

  async close() {
    await this.driver.request("DELETE", `/session/${this.id}`).catch(() => undefined);
    // The instance holds the application's name until it has ended, and the
    // next session's instance waits for that name only so long before it
    // gives up; WebDriver would then wait out its whole limit for a window.
    await waitFor(() => this.processes.every(ended), { what: "the application of the ended session to end" });
  }
}

/** WebDriver's codes of the keys the tests press (with `keys`). */
export const CTRL = "\uE009";
export const ESCAPE = "\uE00C";
export const ENTER = "\uE007";
export const SHIFT = "\uE008";
export const RIGHT = "\uE014";
export const END = "\uE010";
export const DOWN = "\uE015";
export const ALT = "\uE00A";
export const TAB = "\uE004";
export const SPACE = "\uE00D";
export const DELETE = "\uE017";
export const BACKSPACE = "\uE003";

/**
 * Presses `values` in turn while `modifiers` are held (WebDriver key codes
 * such as "\uE009" for Ctrl). The page has handled the keys when this
 * resolves; what they start (a save, a search) is a state to wait for.
 */
export async function keys(session, values, modifiers = []) {
  const down = modifiers.map((value) => ({ type: "keyDown", value }));
  const up = modifiers.map((value) => ({ type: "keyUp", value }));
  const pressed = values.flatMap((value) => [{ type: "keyDown", value }, { type: "keyUp", value }]);
  await session.command("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions: [...down, ...pressed, ...up] }] });
  await session.painted();
}

/** Runs WebDriver pointer `actions` with the mouse as one gesture; resolves once the page has painted after it. */
export async function pointer(session, actions) {
  await session.command("POST", "/actions", { actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions }] });
  await session.painted();
}

/** Keeps a picture of the window as build/e2e-screens/<name>.png; answers its path. */
export async function screenshot(session, name) {
  const png = await session.command("GET", "/screenshot");
  mkdirSync(SCREENS, { recursive: true });
  const file = join(SCREENS, `${name}.png`);
  writeFileSync(file, Buffer.from(png, "base64"));
  return file;
}

/**
 * Runs `test` in a fresh session of `driver` opened with `args` and closes
 * the session afterwards; a failing test leaves a screenshot named
 * `failureShot` (when given) in build/e2e-screens.
 */
export async function inSession(driver, args, test, failureShot = null) {
  const session = await driver.session(args);
  try {
    return await test(session);
  } catch (error) {
    if (failureShot) await screenshot(session, failureShot).catch(() => undefined);
    throw error;
  } finally {
    await session.close();
  }
}

/**
 * Waits until the application has written `path` whole and answers its
 * stat: a PDF is whole once its last lines end it with %%EOF (saves replace
 * the file in one step; a printer writes it as it goes). With `replacing`
 * (an earlier stat of the file) it waits for a new file in its place.
 */
export function waitForFile(path, { replacing = null, timeout, session = null } = {}) {
  const whole = path.endsWith(".pdf") ? (bytes) => /%%EOF\s*$/.test(bytes.subarray(-64).toString("latin1")) : () => true;
  return waitFor(
    () => {
      if (!existsSync(path)) return false;
      const stat = statSync(path);
      if (replacing && stat.ino === replacing.ino && stat.mtimeMs === replacing.mtimeMs) return false;
      return whole(readFileSync(path)) && stat;
    },
    { timeout, what: `${path} to be written`, session },
  );
}

/**
 * Opens the "Ещё ▾" menu that holds the element `finder` (a function body
 * run in the page answering it) when the element's row left it out for
 * want of room, as a person opens it to reach the tool; else does nothing.
 */
export async function revealTool(session, finder) {
  const menuOf = `(() => { ${finder} })()?.closest(".more-menu")`;
  if (!(await session.execute(`return ${menuOf}?.hidden === true`))) return;
  const more = await session.execute(`return ${menuOf}.closest(".row-more").querySelector(".more")`);
  await session.command("POST", `/element/${more["element-6066-11e4-a52e-4f735466cecf"]}/click`, {});
  await session.waitFor(`return ${menuOf}.hidden === false`);
  await session.painted(); // a person clicks what the screen shows
}

export { sleep };
