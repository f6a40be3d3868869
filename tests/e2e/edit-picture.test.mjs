// End-to-end test of the picture placer in the real application: a picture
// file is picked with the edit toolbar's "Картинка", trimmed with the crop
// frame's corner handle, placed, and the saved file holds an image of the
// kept pixel size.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { crc32, deflateSync } from "node:zlib";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { Desktop, FIXTURES, inSession, keys, pointer, waitForFile } from "./harness.mjs";
import { liveEditsDone, openEditMode, pointerMove } from "./editMode.mjs";

const WRITER = join(FIXTURES, "libre-office-link.pdf");

/** A 512 × 384 opaque PNG with a colour gradient, written for the test. */
function writePicture(path, width = 512, height = 384) {
  const rows = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) rows.set([x % 256, y % 256, 128], y * (width * 3 + 1) + 1 + x * 3);
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
    const out = Buffer.alloc(body.length + 8);
    out.writeUInt32BE(data.length, 0);
    body.copy(out, 4);
    out.writeUInt32BE(crc32(body), body.length + 4);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  writeFileSync(path, Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk("IHDR", header), chunk("IDAT", deflateSync(rows)), chunk("IEND", Buffer.alloc(0))]));
}

let desktop;
let driver;
before(async () => {
  desktop = await Desktop.start();
  driver = await desktop.driver();
});
after(async () => {
  await desktop?.stop();
});

describe("edit mode picture placer", () => {
  it("places a trimmed picture, and the saved file holds its kept pixels", async () => {
    const target = join(desktop.home, "picture-placed.pdf");
    const picture = join(desktop.home, "gradient.png");
    writePicture(picture);
    let cropWidth, cropHeight;
    await inSession(driver, [WRITER, `--automation-save-to=${target}`], async (session) => {
      await openEditMode(session);
      const found = await session.command("POST", "/element", { using: "css selector", value: ".toolbar input[type=file]" });
      await session.command("POST", `/element/${Object.values(found)[0]}/value`, { text: picture });
      await session.waitFor(`return document.querySelector(".image-placer .placer-crop") !== null`);
      await session.painted();
      // The bottom-right handle dragged half way back to the top-left corner.
      const crop = await session.execute(`const r = document.querySelector(".image-placer .placer-crop").getBoundingClientRect();
        return { right: r.right, bottom: r.bottom, width: r.width, height: r.height };`);
      const x = Math.round(crop.right - 1), y = Math.round(crop.bottom - 1);
      await pointer(session, [
        pointerMove(x, y), { type: "pause", duration: 100 }, { type: "pointerDown", button: 0 },
        pointerMove(x - Math.round(crop.width / 4), y - Math.round(crop.height / 4)),
        pointerMove(x - Math.round(crop.width / 2), y - Math.round(crop.height / 2)),
        { type: "pause", duration: 100 }, { type: "pointerUp", button: 0 },
      ]);
      // Trimmed: "Вся картинка" takes the trim back; the facts show the last move once drawn.
      await session.waitFor(`return [...document.querySelectorAll(".image-placer button")].find((b) => b.textContent === "Вся картинка")?.disabled === false`);
      await session.painted();
      const facts = await session.execute(`return document.querySelector(".image-placer .placer-facts").textContent`);
      [, cropWidth, cropHeight] = /^(\d+) × (\d+)/.exec(facts) ?? [];
      assert.ok(Number(cropWidth) > 200 && Number(cropWidth) < 312, `the crop keeps about half the picture: ${facts}`);
      await session.clickWhenReady(`[...document.querySelectorAll(".image-placer button")].find((b) => b.textContent === "Поставить")`);
      await session.waitFor(`return document.querySelector(".image-placer") === null`);
      await liveEditsDone(session);
      await keys(session, ["s"], ["\uE009"]);
      await waitForFile(target);
    }, "edit-picture-failure");
    const images = execFileSync("pdfimages", ["-list", target]).toString().split("\n").slice(2).filter((line) => line.trim().split(/\s+/)[2] === "image");
    assert.equal(images.length, 1, `one picture on the page: ${images.join(" | ")}`);
    const [, , , width, height] = images[0].trim().split(/\s+/);
    assert.deepEqual([Number(width), Number(height)], [Number(cropWidth), Number(cropHeight)], "the kept pixels only");
  });
});
