// The peer of the page view benchmark: PDF.js (bench-only npm package) in
// Debian's MiniBrowser, a plain WebKitGTK view driven by the same
// WebKitWebDriver, on the same virtual display. A small local server hands it
// the peer page, PDF.js and the documents.
import { existsSync, readFileSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { basename, dirname, extname, join, normalize } from "node:path";
import { fileURLToPath } from "node:url";
import { Session } from "../../tests/e2e/harness.mjs";

const HERE = dirname(fileURLToPath(import.meta.url));
const PDFJS = join(HERE, "node_modules/pdfjs-dist");
export const MINIBROWSER = process.env.BENCH_MINIBROWSER ?? "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";
const TYPES = { ".html": "text/html", ".mjs": "text/javascript", ".pdf": "application/pdf", ".map": "application/json" };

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
    if (path === "/" || path === "/index.html") file = join(HERE, "peer/index.html");
    else if (path === "/peer.mjs") file = join(HERE, "peer/peer.mjs");
    else if (path.startsWith("/pdfjs/")) file = join(PDFJS, normalize(path.slice(7)));
    else if (path.startsWith("/doc/")) file = byName.get(path.slice(5)) ?? null;
    const outside = path.startsWith("/pdfjs/") && !file.startsWith(PDFJS + "/");
    if (!file || outside || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "content-type": TYPES[extname(file)] ?? "application/octet-stream", "cache-control": "no-store" });
    response.end(readFileSync(file));
  });
  return new Promise((done) => server.listen(0, "127.0.0.1", () => done(server)));
}

/** Starts MiniBrowser on the desktop's display with the peer page; answers {run, url(path), close}. */
export async function startPeer(desktop, documents) {
  const server = await serve(documents);
  const base = `http://127.0.0.1:${server.address().port}`;
  const driver = await desktop.driver();
  const created = await driver.request(
    "POST",
    "/session",
    { capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary: MINIBROWSER, args: ["--automation"] } } } },
    30_000,
  );
  const session = new Session(driver, created.sessionId, created.capabilities);
  await session.command("POST", "/url", { url: `${base}/` });
  await session.waitFor("return !!window.peer", 30_000);
  return {
    /** Runs `window.peer[name](...args)` to its end, however long it takes (up to `limit` ms). */
    async call(name, args, limit = 600_000) {
      await session.execute(`window.peer.start(...arguments); return 1;`, name, ...args);
      const answer = await session.waitFor(`return window.peer.answer;`, limit);
      if ("thrown" in answer) throw new Error(`peer ${name}: ${answer.thrown}`);
      return answer.value;
    },
    url: (path) => `${base}/doc/${encodeURIComponent(basename(path))}`,
    async close() {
      await session.close();
      server.close();
    },
  };
}
