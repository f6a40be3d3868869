// A tab over the fake engine for the controller's tests: documents answer
// at once (ids counting from 1, pages by the path's number: "/doc-5.pdf"
// has 5 pages), live edits and plans succeed unless a test says otherwise.
import type { EditPlan } from "../engine/editPlan";
import { say, translator } from "../i18n";
import { createFakeEngine, documentInfo, flushPromises, wireError } from ".";
import type { TabWatcher } from "../workspace/context";
import type { PrintPort, WorkspaceDeps } from "../workspace/ports";
import type { Input } from "../workspace/state";
import { openFailureLine } from "../workspace/openingActions";
import { createWorkspace } from "../workspace/workspace";

export const input = (path: string): Input => ({ kind: "path", path });

/** `watchers`: the features' watchers the test needs (the search runs). */
export function testTab(changes: Partial<WorkspaceDeps> = {}, watchers: readonly TabWatcher[] = []) {
  const fake = createFakeEngine();
  let nextId = 1;
  const passwords = new Map<string, string>();
  fake.invoke.answer("open_document", ({ path, password }) => {
    const wanted = passwords.get(path);
    if (wanted !== undefined && password !== wanted) throw wireError("password_required", "документ защищён паролем");
    const pages = Number(/(\d+)\.pdf$/i.exec(path)?.[1] ?? 1);
    return documentInfo(nextId++, pages, path.slice(path.lastIndexOf("/") + 1));
  });
  fake.invoke.answer("open_sample", () => documentInfo(nextId++, 100, "Tavorin-пример.pdf"));
  fake.invoke.answer("open_blank", () => documentInfo(nextId++, 1, "Новый.pdf"));
  fake.invoke.answer("close_document", true);
  fake.invoke.answer("edit_objects", null);
  fake.invoke.answer("list_objects", []);
  fake.invoke.answer("form_fields", []);
  fake.invoke.answer("document_signatures", []);
  fake.invoke.answer("document_outline", []);
  fake.invoke.answer("document_fonts", []);
  fake.invoke.answer("list_system_fonts", []);
  fake.invoke.answer("apply_plan", ({ plan, path }) => ({ path, byteLen: 2 * 1048576, pageCount: plan.pages.length }));

  const printed: string[] = [];
  const printer: PrintPort = {
    preparePath: async () => "/tmp/tavorin-print/print.pdf",
    printFile: async (path) => {
      printed.push(path);
      return true;
    },
    discard: async () => undefined,
  };
  let clock = 0;
  const deps: WorkspaceDeps = {
    engine: fake.engine,
    pickSavePath: async (name) => `/out/${name}`,
    pickSaveDir: async () => "/out",
    printer,
    now: () => (clock += 10),
    ...changes,
  };
  const tab = createWorkspace(() => deps, "reader", watchers);
  return {
    tab,
    fake,
    deps,
    printed,
    state: () => tab.store.get(),
    /** The status line as a Russian interface shows it. */
    status: () => say(tab.store.get().status, translator("ru")),
    /** The error line as a Russian interface shows it. */
    error: () => say(tab.store.get().error, translator("ru")),
    /** The files that did not open, each line as a Russian interface shows it. */
    openFailures: () => tab.store.get().openFailures.map((failure) => say(openFailureLine(failure), translator("ru"))),
    /** The plans sent to apply_plan, oldest first. */
    plans: (): Array<{ plan: EditPlan; path: string }> => fake.invoke.callsOf("apply_plan").map((call) => call.args),
    /** Each object's change sent in group edits, as [docId, page, object, op kind and values]. */
    edits: () =>
      fake.invoke
        .callsOf("edit_objects")
        .flatMap(({ args }) => args.edits.map(({ object, op }) => [args.docId, args.page, object, op])),
    /** The group edits sent, each as its objects in order. */
    groups: () => fake.invoke.callsOf("edit_objects").map(({ args }) => args.edits.map(({ object }) => object)),
    requirePassword: (path: string, password: string) => passwords.set(path, password),
    settle: flushPromises,
  };
}
