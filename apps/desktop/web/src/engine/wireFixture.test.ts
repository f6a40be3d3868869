// The wire fixture the backend's decoders are tested on is this page's
// typed module, written out: a change to the module (forced by a change of
// the page's types) fails here until the JSON is written again with
// WRITE_WIRE_FIXTURE=1 npx vitest run src/engine/wireFixture.test.ts.
import { describe, expect, it } from "vitest";
import { wireFixture } from "./wireFixture";

type Files = {
  readFileSync(file: string, encoding: "utf8"): string;
  writeFileSync(file: string, text: string): void;
};
const fs = (await import(/* @vite-ignore */ "node:fs" as string)) as Files;
const here = import.meta.url; // through a name, so the bundler leaves the address alone
const jsonFile = decodeURIComponent(new URL("../../../../../tests/fixtures/wire/wire-fixture.json", here).pathname);
const written = `${JSON.stringify(wireFixture, null, 2)}\n`;
const write = (globalThis as { process?: { env: Record<string, string | undefined> } }).process?.env.WRITE_WIRE_FIXTURE;

describe("the wire fixture", () => {
  it("is written out as the backend's test reads it", () => {
    if (write === "1") fs.writeFileSync(jsonFile, written);
    expect(fs.readFileSync(jsonFile, "utf8")).toBe(written);
  });

  it("sends every object op and live op once in the group edit and the plan", () => {
    expect(wireFixture.liveEdits.map((edit) => edit.op.kind)).toEqual(Object.keys(wireFixture.liveOps));
    const planned = wireFixture.plans.everyMember.objects.map((edit) => edit.op.kind);
    expect(planned).toEqual(Object.keys(wireFixture.objectOps));
  });
});
