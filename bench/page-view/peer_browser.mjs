// The peer of the page benchmarks: PDF.js (bench-only npm package) as its
// viewer runs, in Debian's MiniBrowser, a plain WebKitGTK view driven by the
// same WebKitWebDriver on the same virtual display. A small local server
// hands it the viewer page, PDF.js (its scripts cacheable, as any server of
// a web viewer sends them) and the documents (never cached: each open reads
// the file again, as ours does).
import { existsSync, readFileSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { basename, dirname, extname, join, normalize } from "node:path";
import { fileURLToPath } from "node:url";
import { Session, waitFor } from "../../tests/e2e/harness.mjs";

const HERE = dirname(fileURLToPath(import.meta.url));
const PDFJS = join(HERE, "node_modules/pdfjs-dist");
export const MINIBROWSER = process.env.BENCH_MINIBROWSER ?? "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";
const TYPES = {
  ".html": "text/html",
  ".mjs": "text/javascript",
  ".css": "text/css",
  ".pdf": "application/pdf",
  ".map": "application/json",
  ".svg": "image/svg+xml",
};

const BLANK_PAGE = `<!doctype html><meta charset="utf-8"><title>blank</title>
<script>
  window.peer = { coldPainted: null };
  requestAnimationFrame(() => requestAnimationFrame(() => (window.peer.coldPainted = Date.now())));
</script>`;

/** Why the peer cannot run here, or null. */
export function peerMissing() {
  if (!existsSync(join(PDFJS, "build/pdf.min.mjs"))) return "pdfjs-dist is not installed (scripts/setup)";
  if (!existsSync(MINIBROWSER)) return `${MINIBROWSER} is missing`;
  return null;
}

// Serves the peer page, PDF.js's build and the documents handed over by name.
function serve(documents) {
  const byName = new Map(documents.map((path) => [basename(path), path]));
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, "http://x").pathname);
    let file = null;
    let cache = "no-store";
    if (path === "/blank") {
      // The floor of a cold start: an empty page that tells when it is first painted.
      response.writeHead(200, { "content-type": "text/html", "cache-control": "no-store" });
      response.end(BLANK_PAGE);
      return;
    }
    if (path === "/" || path === "/index.html") file = join(HERE, "peer/index.html");
    else if (path === "/peer.mjs") file = join(HERE, "peer/peer.mjs");
    else if (path.startsWith("/pdfjs/")) {
      file = join(PDFJS, normalize(path.slice(7)));
      cache = "public, max-age=86400";
    } else if (path.startsWith("/doc/")) file = byName.get(path.slice(5)) ?? null;
    const outside = path.startsWith("/pdfjs/") && !file.startsWith(PDFJS + "/");
    if (!file || outside || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {
      "content-type": TYPES[extname(file)] ?? "application/octet-stream",
      "cache-control": cache,
    });
    response.end(readFileSync(file));
  });
  return new Promise((done) => server.listen(0, "127.0.0.1", () => done(server)));
}

/** Calls that set the peer's viewer up, kept to be replayed. */
const SET_UP = new Set(["setSize", "open", "zoom", "zoomTo", "show"]);
/** What WebDriver answers once a session's page has crashed or its browser has gone. */
const PAGE_ENDED = /invalid session id|page crash/;

/**
 * The display the peer benchmarks start (Desktop.start's `screen`): ours and
 * the peer's browser side by side, each window seen whole. A window under
 * another is painted late, so neither covers the other.
 */
export const SIDE_BY_SIDE = "2600x900";
const PEER_WINDOW = { x: 1300, y: 0, width: 1280, height: 900 };

/**
 * Moves our window (a session of ours) to the screen's left edge, beside the
 * peer's: the application opens its window in the middle of the screen,
 * where the peer's would cover half of it.
 */
export async function besideThePeer(ours) {
  await ours.command("POST", "/window/rect", { x: 0, y: 0 });
}

async function session(driver, url) {
  const created = await driver.request(
    "POST",
    "/session",
    {
      capabilities: {
        alwaysMatch: {
          "webkitgtk:browserOptions": {
            binary: MINIBROWSER,
            args: ["--automation"],
          },
        },
      },
    },
    60_000,
  );
  const opened = new Session(driver, created.sessionId, created.capabilities);
  await opened.command("POST", "/window/rect", PEER_WINDOW).catch(() => undefined);
  await opened.command("POST", "/url", { url });
  await opened.waitFor("return !!window.peer", 60_000);
  return opened;
}

/**
 * A server for the peer page with `documents`; `cold(path, width)` starts a
 * browser with the document named in the address and answers the wall-clock
 * ms from the request to page 1 painted; `coldBlank()` the same for an
 * empty page (the floor of any web view's start); `start()` a browser kept open,
 * answering {call(name, args), url(path), close()}.
 */
export async function peerServer(desktop, documents) {
  const server = await serve(documents);
  const base = `http://127.0.0.1:${server.address().port}`;
  const driver = await desktop.driver();
  const url = (path) => `${base}/doc/${encodeURIComponent(basename(path))}`;
  return {
    url,
    async cold(path, width) {
      const started = Date.now();
      const opened = await session(driver, `${base}/?width=${width}&file=${encodeURIComponent(url(path))}`);
      const painted = await opened.waitFor("return window.peer.coldPainted", 120_000);
      await opened.close();
      return painted - started;
    },
    /** The floor of a cold start: wall-clock ms from the request to an empty page painted in a new browser. */
    async coldBlank() {
      const started = Date.now();
      const opened = await session(driver, `${base}/blank`);
      const painted = await opened.waitFor("return window.peer.coldPainted", 120_000);
      await opened.close();
      return painted - started;
    },
    async start() {
      let opened = await session(driver, `${base}/`);
      // The calls that set the viewer up (its size, its document, where it
      // stands), replayed into a new browser when the peer's own page ends:
      // its web process has been seen to crash inside the emulated OpenGL.
      const setUp = new Map();
      const run = async (name, args, limit) => {
        await opened.execute(`window.peer.start(...arguments); return 1;`, name, ...args);
        // A page that ended ends the wait at once: a poll only counts errors as "not yet".
        const answer = await waitFor(
          () =>
            opened.execute(`return window.peer.answer;`).catch((error) => {
              if (PAGE_ENDED.test(String(error?.message))) return { ended: error };
              throw error;
            }),
          { timeout: limit, what: `the peer's ${name}`, session: opened },
        );
        if ("ended" in answer) throw answer.ended;
        if ("thrown" in answer) throw new Error(`peer ${name}: ${answer.thrown}`);
        return answer.value;
      };
      return {
        /** Runs `window.peer[name](...args)` to its end, however long it takes (up to `limit` ms). */
        async call(name, args, limit = 600_000) {
          let value;
          try {
            value = await run(name, args, limit);
          } catch (error) {
            if (!PAGE_ENDED.test(String(error?.message))) throw error;
            console.log(`  (the peer's page ended during ${name}; measured again in a new browser set up as before)`);
            await opened.close().catch(() => undefined);
            opened = await session(driver, `${base}/`);
            for (const [step, stepArgs] of setUp) await run(step, stepArgs, limit);
            value = await run(name, args, limit);
          }
          if (name === "open") for (const step of setUp.keys()) if (step !== "setSize") setUp.delete(step);
          if (SET_UP.has(name)) setUp.set(name, args);
          return value;
        },
        close: () => opened.close(),
      };
    },
    close: () => server.close(),
  };
}
