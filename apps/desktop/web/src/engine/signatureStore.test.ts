import { describe, expect, it } from "vitest";
import { createFakeEngine, FAKE_NOW } from "../testing";
import { signatureKey } from "./signatureStore";

describe("signatureKey", () => {
  it.each([
    [0, 0, "sig-0-0"],
    [1_700_000_000_000, 0.5, "sig-loyw3v28-4zsov"],
    [35, 36 / 16777215, "sig-z-10"],
    [1_700_000_000_000, 0.9999999999, "sig-loyw3v28-9zldq"],
  ])("time %s and random %s give %s", (time, random, key) => {
    expect(signatureKey(time, random)).toBe(key);
  });

  it("always meets the backend's key rule", () => {
    for (const time of [0, Date.now(), 8.64e15]) {
      for (const random of [0, 0.123, 0.9999999999])
        expect(signatureKey(time, random)).toMatch(/^[A-Za-z0-9_-]{1,64}$/);
    }
  });
});

describe("SignatureStore", () => {
  it("saves a PNG under a new key and answers the record with the bytes as given", async () => {
    const { signatureStore, invoke } = createFakeEngine();
    const png = new Uint8Array([137, 80, 78, 71]);
    const saving = signatureStore.save("Подпись", png);
    const key = signatureKey(FAKE_NOW, 0.5);
    expect(invoke.last("save_signature_file").args).toEqual({
      key,
      name: "Подпись",
      bytes: png,
      addedAt: FAKE_NOW,
    });
    invoke.last().resolve(null);
    const record = await saving;
    expect(record).toEqual({ key, name: "Подпись", bytes: png, addedAt: FAKE_NOW });
    expect(record.bytes).toBe(png);
  });

  it("lists records with their bytes as bytes, and removes by key", async () => {
    const { signatureStore, invoke } = createFakeEngine();
    invoke.answer("list_saved_signatures", [{ key: "sig-1", name: "А", bytes: [1, 2], addedAt: 3 }]);
    const [record] = await signatureStore.list();
    expect(record).toEqual({ key: "sig-1", name: "А", bytes: new Uint8Array([1, 2]), addedAt: 3 });
    expect(record.bytes).toBeInstanceOf(Uint8Array);

    invoke.answer("delete_signature_file", null);
    await signatureStore.remove("sig-1");
    expect(invoke.last().args).toEqual({ key: "sig-1" });
  });

  it("passes failures on as the backend sent them", async () => {
    const { signatureStore, invoke } = createFakeEngine();
    const failure = { code: "malformed", message: "недопустимый ключ подписи" };
    invoke.answer("delete_signature_file", () => {
      throw failure;
    });
    await expect(signatureStore.remove("плохой ключ")).rejects.toBe(failure);
  });
});
