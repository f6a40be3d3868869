// The backend's own answers about a file, read through tavorin-invoke (the
// commands the window sends, one JSON line each), for reading saved files back.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { dirname, join } from "node:path";
import { APP } from "./harness.mjs";

const INVOKE = process.env.TAVORIN_INVOKE ?? join(dirname(APP), "tavorin-invoke");

/** Runs `requests` ({cmd, args}) in one backend, in order; answers each one's result, all of which must have succeeded. */
export function askEngine(requests) {
  const lines = execFileSync(INVOKE, { input: requests.map((r) => JSON.stringify(r)).join("\n") + "\n", maxBuffer: 64 << 20 })
    .toString()
    .trim()
    .split("\n");
  assert.equal(lines.length, requests.length, `one answer a command: ${lines.join("\n")}`);
  return lines.map((line, i) => {
    const answer = JSON.parse(line);
    assert.ok("ok" in answer, `${requests[i].cmd} answered: ${line}`);
    return answer.ok;
  });
}
