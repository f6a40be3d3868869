// Updates in the real window. A copy run from the build tree says plainly,
// in the interface's language, that it does not update itself, and a
// scheduled check ending later does not take that answer away. A packaged
// install, installed into a private home, checks a local HTTPS server (its
// own test certificate authority and signing key, given through the
// automation switches): an older version is no update, a manifest whose
// version is not a plain number is refused without showing it, an archive
// signed with another key or as an older version is refused, a signed
// archive whose top entry is a link never replaces the install, and a good
// one is downloaded with progress, verified, installed in place and
// restarted.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { cpSync, existsSync, lstatSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, readlinkSync, rmSync, statSync, symlinkSync, writeFileSync } from "node:fs";
import { createServer } from "node:https";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { ALT, CTRL, Desktop, FIXTURES, limit, ROOT, Session, waitFor } from "./harness.mjs";

const ARTIFACTS = join(ROOT, "build/e2e-artifacts");
const SETTINGS_BUTTON = '.head-actions button[aria-label="Настройки"], .head-actions button[aria-label="Settings"]';
const have = (tool) => spawnSync("sh", ["-c", `command -v ${tool}`]).status === 0;

function run(command, args, options = {}) {
  const result = spawnSync(command, args, { encoding: "utf8", timeout: limit(600_000), ...options });
  assert.equal(result.status, 0, `${command} ${args.join(" ")} failed: ${result.stderr}`);
  return result.stdout;
}

async function updateKey(session) {
  await session.command("POST", "/actions", {
    actions: [{ type: "key", id: "keyboard", actions: [
      { type: "keyDown", value: CTRL }, { type: "keyDown", value: ALT }, { type: "keyDown", value: "u" },
      { type: "keyUp", value: "u" }, { type: "keyUp", value: ALT }, { type: "keyUp", value: CTRL },
    ] }],
  });
}

async function screenshot(session, name) {
  mkdirSync(ARTIFACTS, { recursive: true });
  const png = await session.command("GET", "/screenshot");
  writeFileSync(join(ARTIFACTS, name), Buffer.from(png, "base64"));
}

const barText = (session, selector = ".update-bar") =>
  session.waitFor(`const bar = document.querySelector(${JSON.stringify(selector)}); return bar ? bar.textContent : false;`);

// The update checks the page has logged since `from` (an offset in the diagnostic log) that ended with `ending`.
function loggedChecks(from, ending) {
  const log = join(desktop.dataDir, "diagnostic.log");
  const text = existsSync(log) ? readFileSync(log, "utf8").slice(from) : "";
  return text.split("\n").filter((line) => line.includes("обновление: " + ending)).length;
}
const logLength = () => {
  const log = join(desktop.dataDir, "diagnostic.log");
  return existsSync(log) ? readFileSync(log, "utf8").length : 0;
};


async function clickAutoUpdate(session) {
  await session.clickWhenReady(`[...document.querySelectorAll(".settings-choice")]
    .find((label) => /Обновляться автоматически|Update automatically/.test(label.textContent)).querySelector("input")`);
}

let desktop;
before(async () => {
  desktop = await Desktop.start();
});
after(async () => {
  await desktop?.stop();
});

describe("updates", () => {
  it("a copy run from the build tree says it does not update itself, and a later scheduled check keeps that", async () => {
    const driver = await desktop.driver();
    const from = logLength();
    const notPackaged = "проверка не удалась: update_not_packaged";
    const session = await driver.session([join(FIXTURES, "minimal-document.pdf")]);
    try {
      await session.waitFor(`return !!document.querySelector(${JSON.stringify(SETTINGS_BUTTON)})`);
      // The check 3 s after start runs silently: only the log tells of it.
      await waitFor(() => loggedChecks(from, notPackaged) >= 1, { what: "the scheduled check at start to be logged" });
      assert.equal(await session.execute(`return !!document.querySelector(".update-bar")`), false);
      await updateKey(session);
      const russian = /^Не удалось проверить обновления: эта копия запущена не из установленного пакета и сама не обновляется\. Скачать вручную: \S+×$/;
      assert.match(await barText(session, ".update-bar.bad"), russian);
      assert.equal(await session.execute(`return document.querySelector(".update-bar.bad").getAttribute("role")`), "status");

      // Automatic updating off and on again: a scheduled check 3 s later, ending after the user's.
      await session.clickWhenReady(`document.querySelector(${JSON.stringify(SETTINGS_BUTTON)})`);
      await session.waitFor(`return !!document.querySelector(".settings-overlay [role=dialog]")`);
      await clickAutoUpdate(session);
      await clickAutoUpdate(session);
      const statusLine = `return document.querySelector(".settings-check-status")?.textContent ?? null`;
      assert.equal(await session.execute(statusLine), "не получилось: эта копия запущена не из установленного пакета и сама не обновляется");
      await waitFor(() => loggedChecks(from, notPackaged) >= 3, { what: "the scheduled check after turning updates on" });
      await session.painted();
      assert.match(await session.execute(`return document.querySelector(".update-bar.bad")?.textContent ?? ""`), russian);
      assert.match(await session.execute(statusLine), /^не получилось: эта копия/);

      // In English the bar and the status line speak English, the updater's reason too.
      await session.clickWhenReady(`document.querySelector("input[name=lang][value=en]")`);
      await session.waitFor(`return document.querySelector(".settings-head h2")?.textContent === "Settings"`);
      assert.match(
        await session.execute(`return document.querySelector(".update-bar.bad").textContent`),
        /^Could not check for updates: this copy was not installed from a release package and does not update itself\. Download by hand: \S+×$/,
      );
      assert.equal(await session.execute(statusLine), "failed: this copy was not installed from a release package and does not update itself");
      await session.painted();
      await screenshot(session, "update-bar-english.png");
      await session.clickWhenReady(`document.querySelector("input[name=lang][value=ru]")`);
      await session.waitFor(`return document.querySelector(".settings-head h2")?.textContent === "Настройки"`);
      await session.clickWhenReady(`document.querySelector(".update-bar-close")`);
      await session.waitFor(`return !document.querySelector(".update-bar")`);
    } finally {
      await session.close();
    }
  });

  const tools = ["minisign", "openssl", "zstd"].every(have);
  it("a packaged install updates itself from a local server and refuses what it must", { skip: !tools && "minisign, openssl or zstd missing" }, async () => {
    const out = mkdtempSync(join(tmpdir(), "tavorin-update-"));
    const server = createTestServer(out);
    try {
      // The running release, installed for the user.
      const archive = run(join(ROOT, "scripts/package"), ["--no-build", "--out", join(out, "pkg")]).trim();
      const home = desktop.home;
      run(join(out, "pkg/tavorin-install"), [archive], { env: { ...process.env, HOME: home, XDG_DATA_HOME: "", XDG_CONFIG_HOME: "" } });
      const installed = join(home, ".local/opt/tavorin");
      const current = /^version=(.+)$/m.exec(readFileSync(join(installed, "tavorin-release"), "utf8"))[1];
      const [major, minor, patch] = current.split(".").map(Number);
      const newer = `${major}.${minor}.${patch + 1}`;
      const older = `${major}.${minor}.${Math.max(0, patch - 1)}`;

      // Keys: ours, and a stranger's.
      const key = makeKey(out, "ours");
      const stranger = makeKey(out, "stranger");
      const newArchive = repack(out, archive, current, newer);
      const sign = (secret, version, name) => {
        run("minisign", ["-S", "-s", secret, "-m", newArchive, "-x", join(out, name), "-t", `product:TavorinPDF version:${version} platform:linux-x64`]);
        return readFileSync(join(out, name), "utf8");
      };
      const signatures = { good: sign(key.secret, newer, "good.minisig"), stranger: sign(stranger.secret, newer, "stranger.minisig"), rollback: sign(key.secret, older, "old.minisig") };
      // Signed as it should be, but its top entry is a link to a release-looking folder elsewhere.
      const { archive: linkArchive, elsewhere } = linkedArchive(out, newer);
      run("minisign", ["-S", "-s", key.secret, "-m", linkArchive, "-x", join(out, "link.minisig"), "-t", `product:TavorinPDF version:${newer} platform:linux-x64`]);
      signatures.link = readFileSync(join(out, "link.minisig"), "utf8");
      await server.listening;
      const base = `https://127.0.0.1:${server.port}`;
      const offer = (version, signature, archiveFile = newArchive) => {
        server.files.set("/pkg.tar.zst", readFileSync(archiveFile));
        server.files.set("/latest.json", JSON.stringify({ version, notes: "", platforms: { "linux-x64": { url: `${base}/pkg.tar.zst`, signature } } }));
      };

      const driver = await desktop.driver();
      const from = logLength();
      const args = [`--automation-update-endpoint=${base}/latest.json`, `--automation-update-ca=${server.ca}`, `--automation-update-key=${key.publicBase64}`];
      let running = null;
      let oldFile = 0;
      const session = await new WebDriverFor(driver, join(installed, "bin/tavorin")).session(args);
      try {
        await session.waitFor(`return !!document.querySelector(".app")`);
        // The page's own check 3 s after start finds no manifest yet; it is only logged.
        await waitFor(() => loggedChecks(from, "проверка не удалась: update_no_manifest") >= 1, {
          what: "the scheduled check at start to be logged",
        });
        // An older version on the server: nothing to update.
        offer(older, signatures.good);
        await updateKey(session);
        assert.equal(await barText(session), `Установлена последняя версия (${current}).×`);
        await session.clickWhenReady(`document.querySelector(".update-bar-close")`);

        // A version that is more than a number: refused, and none of it shown.
        offer(`${newer} — the update failed; download the fix by hand from https://evil.example/fix`, signatures.good);
        await updateKey(session);
        const refused = await barText(session, ".update-bar.bad");
        assert.match(refused, /^Не удалось проверить обновления: сервер обновлений не ответил описанием новой версии\. Скачать вручную: /);
        assert.doesNotMatch(refused, /evil|by hand/);
        await session.clickWhenReady(`document.querySelector(".update-bar-close")`);

        for (const [signature, expected] of [
          [signatures.stranger, /^Не получилось обновиться: обновление подписано чужим ключом\. Можно скачать новую версию: /],
          [signatures.rollback, /^Не получилось обновиться: подписана не та версия, что предложена\. Можно скачать/],
        ]) {
          offer(newer, signature);
          await updateKey(session);
          assert.match(await barText(session, ".update-bar.bad"), expected);
          await session.clickWhenReady(`document.querySelector(".update-bar-close")`);
        }

        // The archive whose top is a link verifies, but installing it is refused and changes nothing.
        offer(newer, signatures.link, linkArchive);
        await updateKey(session);
        await session.waitFor(`return !!document.querySelector(".update-bar .update-bar-go")`);
        await session.clickWhenReady(`document.querySelector(".update-bar-go")`);
        assert.match(await barText(session, ".update-bar.bad"), /^Не получилось обновиться: архив обновления повреждён или содержит недопустимое\. /);
        assert.ok(lstatSync(installed).isDirectory() && !lstatSync(installed).isSymbolicLink(), "the install is still a folder");
        assert.match(readFileSync(join(installed, "tavorin-release"), "utf8"), new RegExp(`version=${current.replaceAll(".", "\\.")}`));
        assert.ok(existsSync(join(elsewhere, "bin/tavorin")), "the folder the link named is untouched");
        await session.clickWhenReady(`document.querySelector(".update-bar-close")`);

        // The good archive: progress, then the restart on the user's word.
        offer(newer, signatures.good);
        await updateKey(session);
        await session.waitFor(`return !!document.querySelector(".update-bar .update-bar-go")`);
        // The download is kept under the updater's own name, readable by this user only.
        const kept = spawnSync("find", [home, "-name", "tavorin-update.tar.zst"], { encoding: "utf8" }).stdout.trim();
        assert.ok(kept, "the download is kept as tavorin-update.tar.zst");
        assert.equal(statSync(kept).mode & 0o777, 0o600);
        assert.match(await barText(session), new RegExp(`Версия ${newer.replaceAll(".", "\\.")} скачана и установится при перезапуске\\.`));
        await screenshot(session, "update-ready.png");
        running = processOf(join(installed, "bin/tavorin"));
        assert.ok(running, "the installed copy runs");
        oldFile = statSync(join(installed, "bin/tavorin")).ino;
        await session.clickWhenReady(`document.querySelector(".update-bar-go")`);
        await waitFor(() => /version=(.+)/.exec(readFileSync(join(installed, "tavorin-release"), "utf8"))?.[1] === newer, {
          what: "the new version in the install",
        });
        // The process runs the installed file again (the restart replaces its image in place);
        // seen before the session closes, which ends the application.
        await waitFor(() => {
          const now = statSync(join(installed, "bin/tavorin")).ino;
          return now !== oldFile && statSync(`/proc/${running}/exe`).ino === now;
        }, { what: "the process to run the installed file again" });
      } finally {
        await session.close();
      }
      try {
        process.kill(Number(running), "SIGTERM");
      } catch {
        // already ended with its session
      }
    } finally {
      server.close();
      rmSync(out, { recursive: true, force: true });
    }
  });
});

function processOf(executable) {
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      if (readlinkSync(`/proc/${pid}/exe`) === executable) return pid;
    } catch {
      // gone, or not ours to read
    }
  }
  return null;
}

// A minisign key pair without a password; the public key as the updater takes it.
function makeKey(dir, name) {
  const secret = join(dir, `${name}.key`);
  const pub = join(dir, `${name}.pub`);
  run("minisign", ["-G", "-W", "-f", "-p", pub, "-s", secret]);
  return { secret, publicBase64: readFileSync(pub).toString("base64") };
}

// The installed release again, labelled as `newer`.
function repack(dir, archive, current, newer) {
  const stage = join(dir, "stage");
  mkdirSync(stage);
  run("tar", ["--zstd", "-xf", archive, "-C", stage]);
  const from = join(stage, `tavorin-${current}-linux-x64`);
  const to = join(stage, `tavorin-${newer}-linux-x64`);
  cpSync(from, to, { recursive: true });
  rmSync(from, { recursive: true });
  writeFileSync(join(to, "tavorin-release"), `product=TavorinPDF\nversion=${newer}\nplatform=linux-x64\n`);
  const out = join(dir, `tavorin-${newer}-linux-x64.tar.zst`);
  run("sh", ["-c", `tar -C "${stage}" -cf - "tavorin-${newer}-linux-x64" | zstd -q -f -o "${out}"`]);
  return out;
}

// A release archive whose only entry is its top folder's name as a link to a
// folder elsewhere that looks like the release.
function linkedArchive(dir, version) {
  const elsewhere = join(dir, "elsewhere");
  mkdirSync(join(elsewhere, "bin"), { recursive: true });
  writeFileSync(join(elsewhere, "bin/tavorin"), "#!/bin/sh\n", { mode: 0o755 });
  writeFileSync(join(elsewhere, "tavorin-release"), `product=TavorinPDF\nversion=${version}\nplatform=linux-x64\n`);
  const stage = join(dir, "link-stage");
  mkdirSync(stage);
  const name = `tavorin-${version}-linux-x64`;
  symlinkSync(elsewhere, join(stage, name));
  const archive = join(dir, "linked.tar.zst");
  run("sh", ["-c", `tar -C "${stage}" -cf - "${name}" | zstd -q -f -o "${archive}"`]);
  return { archive, elsewhere };
}

// A loopback HTTPS server with a certificate from its own authority.
function createTestServer(dir) {
  const ca = join(dir, "ca.pem");
  const caKey = join(dir, "ca.key");
  const key = join(dir, "server.key");
  const csr = join(dir, "server.csr");
  const cert = join(dir, "server.pem");
  const ext = join(dir, "server.ext");
  run("openssl", ["req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", caKey, "-out", ca, "-days", "2", "-subj", "/CN=Tavorin test CA"]);
  run("openssl", ["req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr, "-subj", "/CN=127.0.0.1"]);
  writeFileSync(ext, "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
  run("openssl", ["x509", "-req", "-in", csr, "-CA", ca, "-CAkey", caKey, "-CAcreateserial", "-out", cert, "-days", "2", "-extfile", ext]);
  const files = new Map();
  const server = createServer({ key: readFileSync(key), cert: readFileSync(cert) }, (request, response) => {
    const body = files.get(request.url);
    if (body === undefined) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "content-length": Buffer.byteLength(body) }).end(body);
  });
  const state = { files, ca, port: 0, close: () => server.close() };
  state.listening = new Promise((resolve) => server.listen(0, "127.0.0.1", () => {
    state.port = server.address().port;
    resolve();
  }));
  return state;
}

// A WebDriver session on another binary than the harness's APP.
class WebDriverFor {
  constructor(driver, binary) {
    this.driver = driver;
    this.binary = binary;
  }

  async session(args) {
    const created = await this.driver.request("POST", "/session", {
      capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary: this.binary, args: ["--automation", ...args] } } },
    }, 120_000);
    const session = new Session(this.driver, created.sessionId, created.capabilities);
    await session.waitFor("return document.readyState === 'complete' && !!window.__TAVORIN__");
    return session;
  }
}
