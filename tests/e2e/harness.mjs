// Runs the real application for end-to-end tests and benchmarks: a virtual
// display (Xvfb), a private session bus, private home folders, and
// WebKitWebDriver, which starts the application in automation mode and
// drives its page over plain W3C WebDriver (fetch; no browser download).
import { spawn, spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

export const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
export const APP = process.env.TAVORIN_APP ?? join(ROOT, "build/bin/tavorin");
export const FIXTURES = join(ROOT, "tests/fixtures/pdf");

// WebDriver waits for ever when the application never enables automation.
const SESSION_TIMEOUT_MS = 30_000;
const COMMAND_TIMEOUT_MS = 30_000;

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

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
    const timer = setTimeout(() => fail(new Error(`${command} did not start`)), 15_000);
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

/** A display, a session bus and private folders for one group of tests. */
export class Desktop {
  static async start() {
    const desktop = new Desktop();
    desktop.home = mkdtempSync(join(tmpdir(), "tavorin-e2e-"));
    const xvfb = await startWithLine("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x900x24", "-nolisten", "tcp"], {}, 3);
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

  /** A WebDriver server for this desktop; `extraEnv` reaches the application. */
  async driver(extraEnv = {}) {
    const port = await freePort();
    const child = spawn("WebKitWebDriver", [`--port=${port}`], {
      env: { ...this.env, ...extraEnv },
      stdio: ["ignore", "ignore", "pipe"],
    });
    this.children.push(child);
    const driver = new WebDriver(`http://127.0.0.1:${port}`);
    for (let i = 0; i < 100; i++) {
      try {
        await driver.request("GET", "/status");
        return driver;
      } catch {
        await sleep(50);
      }
    }
    throw new Error("WebKitWebDriver did not start");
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

  async stop() {
    for (const child of this.children.reverse()) {
      if (child.exitCode === null && child.signalCode === null) child.kill("SIGTERM");
    }
    await sleep(100);
    for (const child of this.children) {
      if (child.exitCode === null && child.signalCode === null) child.kill("SIGKILL");
    }
    rmSync(this.home, { recursive: true, force: true });
  }
}

export class WebDriver {
  constructor(base) {
    this.base = base;
  }

  async request(method, path, body, timeoutMs = COMMAND_TIMEOUT_MS) {
    const response = await fetch(this.base + path, {
      method,
      headers: { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(timeoutMs),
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
    const created = await this.request("POST", "/session", capabilities, SESSION_TIMEOUT_MS);
    const session = new Session(this, created.sessionId, created.capabilities);
    await session.waitFor("return document.readyState === 'complete' && !!window.__TAVORIN__");
    return session;
  }
}

export class Session {
  constructor(driver, id, capabilities) {
    this.driver = driver;
    this.id = id;
    this.capabilities = capabilities;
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

  /** Waits until `condition` (a function body) returns something true. */
  async waitFor(condition, timeoutMs = 15_000) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      try {
        const value = await this.execute(condition);
        if (value) return value;
      } catch (error) {
        if (Date.now() > end) throw error;
      }
      if (Date.now() > end) throw new Error(`timed out waiting for: ${condition}`);
      await sleep(100);
    }
  }

  async close() {
    await this.driver.request("DELETE", `/session/${this.id}`).catch(() => undefined);
  }
}

/** Presses `values` in turn while `modifiers` are held (WebDriver key codes such as "\uE009" for Ctrl). */
export async function keys(session, values, modifiers = []) {
  const down = modifiers.map((value) => ({ type: "keyDown", value }));
  const up = modifiers.map((value) => ({ type: "keyUp", value }));
  const pressed = values.flatMap((value) => [{ type: "keyDown", value }, { type: "keyUp", value }]);
  await session.command("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions: [...down, ...pressed, ...up] }] });
  await sleep(200);
}

/** Keeps a picture of the window as build/e2e-screens/<name>.png. */
export async function screenshot(session, name) {
  const png = await session.command("GET", "/screenshot");
  const folder = join(ROOT, "build/e2e-screens");
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, `${name}.png`), Buffer.from(png, "base64"));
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

/** Waits until the application has written `path`, then a little longer for the writer to finish. */
export async function waitForFile(path, timeoutMs = 15_000) {
  const end = Date.now() + timeoutMs;
  while (!existsSync(path)) {
    if (Date.now() > end) throw new Error(`${path} was not written`);
    await sleep(100);
  }
  await sleep(300);
}

export { sleep };
