// The engine adapter over a fake invoke, for page unit tests: the real
// NativeEngine, DocumentHandle and SignatureStore, whose commands wait for
// the test to answer them (or answer at once where the test said so).
import { commandCaller } from "../engine/commands";
import { DocumentHandle } from "../engine/documentHandle";
import { NativeEngine } from "../engine/nativeEngine";
import { SignatureStore } from "../engine/signatureStore";
import { resetTextAndLinksCacheForTests } from "../engine/textAndLinks";
import { documentSummary, type PageSize } from "./builders";
import { FakeInvoke } from "./fakeInvoke";

export type FakeEngine = {
  engine: NativeEngine;
  signatureStore: SignatureStore;
  /** Every command the adapter sent, with its arguments and its pending answer. */
  invoke: FakeInvoke;
  /** A handle to a document that counts as open, made without sending anything. */
  openHandle(docId?: number, pages?: number | PageSize[], label?: string): DocumentHandle;
};

/** The clock the fake signature store reads (2023-11-14T22:13:20Z). */
export const FAKE_NOW = 1_700_000_000_000;

export function createFakeEngine(): FakeEngine {
  const invoke = new FakeInvoke();
  const call = commandCaller(invoke.invoke);
  return {
    engine: new NativeEngine(invoke.invoke),
    signatureStore: new SignatureStore(
      invoke.invoke,
      () => FAKE_NOW,
      () => 0.5,
    ),
    invoke,
    openHandle: (docId = 1, pages = 1, label) => new DocumentHandle(docId, documentSummary(pages, label), call),
  };
}

/** Clears what the adapter keeps for the whole page (the text-and-links cache); call between tests. */
export function resetEngineCaches(): void {
  resetTextAndLinksCacheForTests();
}
