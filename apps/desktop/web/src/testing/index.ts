// Shared helpers for the page's unit tests.
export { deferred, flushPromises, type Deferred } from "./deferred";
export { createFakeInvoke, FakeInvoke, wireError, type RecordedCall } from "./fakeInvoke";
export { documentInfo, documentSummary, renderAnswer, type PageSize } from "./builders";
export { createFakeEngine, FAKE_NOW, resetEngineCaches, type FakeEngine } from "./fakeEngine";
