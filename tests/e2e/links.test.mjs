// Links that leave the application, in the real window with real mouse
// buttons (X button events through the test extension: a WebDriver middle
// button reaches the page as button 0). A mail program of the test's own
// records every address the desktop hands it, so the test sees what left:
// a mail address that would attach a file never does, whether the page
// follows the link (a click or a middle click on a document's link) or the
// web view itself would (a plain link of the page clicked with the left or
// the middle button), while an ordinary mail address does.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { Desktop, ROOT, inSession, waitFor } from "./harness.mjs";
import { assemblePdf } from "./signatureFixtures.mjs";

const ATTACHING = ["mailto:a@example.org?attach=/etc/passwd", "mailto:b@example.org?ATTACHMENT=%2Fetc%2Fpasswd"];
const PLAIN = "mailto:c@example.org?subject=hello";

let desktop;
let driver;
let handed;
before(async () => {
  desktop = await Desktop.start();
  // The desktop's mail program: appends the address it is given to `handed`.
  handed = join(desktop.home, "handed.txt");
  const program = join(desktop.home, "fake-mail");
  writeFileSync(program, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${handed}'\n`);
  chmodSync(program, 0o755);
  const applications = join(desktop.env.XDG_DATA_HOME, "applications");
  mkdirSync(applications, { recursive: true });
  writeFileSync(
    join(applications, "fake-mail.desktop"),
    `[Desktop Entry]\nType=Application\nName=Fake mail\nExec=${program} %u\nMimeType=x-scheme-handler/mailto;\nNoDisplay=true\n`,
  );
  mkdirSync(desktop.env.XDG_CONFIG_HOME, { recursive: true });
  writeFileSync(join(desktop.env.XDG_CONFIG_HOME, "mimeapps.list"), "[Default Applications]\nx-scheme-handler/mailto=fake-mail.desktop\n");
  driver = await desktop.driver();
});
after(async () => {
  await desktop?.stop();
});

const handedOver = () => (existsSync(handed) ? readFileSync(handed, "utf8").split("\n").filter(Boolean) : []);

/** A one-page document with one link a line: the two attaching mail addresses, then the plain one. */
function linksPdf() {
  const addresses = [...ATTACHING, PLAIN];
  const links = addresses.map((uri, i) => 6 + i);
  const text = addresses.map((uri, i) => `BT /F1 14 Tf 72 ${700 - i * 60} Td (link ${i + 1}) Tj ET`).join("\n");
  return assemblePdf([
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> /Annots [${links.map((n) => `${n} 0 R`).join(" ")}] >>`,
    `<< /Length ${text.length} >>\nstream\n${text}\nendstream`,
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    ...addresses.map(
      (uri, i) => `<< /Type /Annot /Subtype /Link /Rect [60 ${690 - i * 60} 400 ${720 - i * 60}] /Border [0 0 0] /A << /S /URI /URI (${uri}) >> >>`,
    ),
  ]);
}

/** Presses and releases `button` (1 left, 2 middle) at a point of the window, through X. */
async function clickWith(session, button, [x, y]) {
  const title = await session.run("return await window.__TAVORIN__.invoke('plugin:window|title', {});");
  const result = spawnSync(join(ROOT, "build/bin/e2e-pointer"), [title, String(button), String(x), String(y)], { env: desktop.env });
  if (result.status !== 0 || result.error) throw new Error(`e2e-pointer failed (${result.status})`);
}

/** The centre of the `index`-th element matching `selector`, in window pixels. */
const centreOf = (session, selector, index = 0) =>
  session.execute(
    `const r = document.querySelectorAll(arguments[0])[arguments[1]].getBoundingClientRect();
     return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];`,
    selector,
    index,
  );

/** Waits until the mail program has been handed something; answers everything it was handed. */
const waitForHanded = () => waitFor(() => handedOver().length > 0 && handedOver(), { what: "the mail program to be handed an address" });

describe("links that leave the application", () => {
  it("a document's mail link that attaches a file is refused for a middle click as for a click; a plain one is handed over", async () => {
    const file = join(desktop.home, "links.pdf");
    writeFileSync(file, linksPdf());
    await inSession(
      driver,
      [file],
      async (session) => {
        await session.waitFor(`return document.querySelectorAll(".page-cell .pdf-link").length === 3`);
        const links = [];
        for (let i = 0; i < 3; i++) links.push(await centreOf(session, ".page-cell .text-layer a.pdf-link", i));
        await clickWith(session, 2, links[0]);
        await session.waitFor(`return document.querySelector(".statusbar")?.textContent.includes("Не удалось открыть ссылку")`);
        await clickWith(session, 2, links[1]);
        await clickWith(session, 1, links[0]);
        // The plain address comes after the refused ones: once it has arrived, they would have too.
        await clickWith(session, 2, links[2]);
        assert.deepEqual(await waitForHanded(), [PLAIN]);
        assert.deepEqual(await session.execute("return window.__errors"), []);
      },
      "links-document",
    );
  });

  it("the window's own policy refuses the attaching address for a link the page does not handle, clicked or middle-clicked", async () => {
    writeFileSync(handed, "");
    await inSession(
      driver,
      [],
      async (session) => {
        // Plain links of the page with no handler of the page's own: only the web view's road is left.
        await session.execute(
          `[...arguments[0], arguments[1]].forEach((href, i) => {
             const a = document.createElement("a");
             a.href = href;
             a.className = "bare-link";
             a.textContent = "link " + i;
             a.setAttribute("style", "position:fixed;z-index:99999;left:40px;width:300px;height:40px;display:block;background:#ddd;top:" + (120 + i * 60) + "px");
             document.body.appendChild(a);
           });
           return 1;`,
          ATTACHING,
          PLAIN,
        );
        const points = [];
        for (let i = 0; i < 3; i++) points.push(await centreOf(session, "a.bare-link", i));
        await clickWith(session, 2, points[0]);
        await clickWith(session, 1, points[1]);
        await clickWith(session, 2, points[1]);
        await clickWith(session, 1, points[0]);
        await clickWith(session, 2, points[2]);
        assert.deepEqual(await waitForHanded(), [PLAIN]);
        assert.equal(await session.execute("return location.href"), "tavorin://localhost/index.html");
      },
      "links-bare",
    );
  });
});
