// Saving a tab (one plan per output file, through the save or folder
// dialog) and printing it (the whole plan written to a private file that the
// window's print facility prints and removes).
import type { SaveCount, SaveStep } from "../engine/nativeEngine";
import type { EditPlan } from "../engine/editPlan";
import type { RenamedField } from "../engine/wire";
import { fileSize, fill, joined, message, plural, type Message } from "../i18n";
import type { Ctx } from "./context";
import { buildOutputPlans, saveBaseName, type PlanInput } from "./planBuilder";
import type { ListedField, WorkspaceState } from "./state";
import { beginWork, endBusy, saved, setBusyStep, setError, setStatus } from "./state";

/**
 * What the busy veil says of a step of a save: what it does and how much it
 * has to do, or, once the backend counts the step, how far it is.
 */
export function stepLabel(step: SaveStep, plan: EditPlan, count?: SaveCount): Message {
  const far = count ? { k: count.done, n: count.total } : null;
  switch (step) {
    case "filling":
      return far
        ? message("Заполняю поля формы: {k} из {n}", far)
        : message("Заполняю поля формы: ответов {n}", { n: plan.fills?.length ?? 0 });
    case "assembling":
      return far
        ? message("Собираю страницы: {k} из {n}", far)
        : message("Собираю страницы: {n}", { n: plan.pages.length });
    case "writing":
      return far
        ? message("Записываю файл: {k} из {n} стр.", far)
        : message("Записываю файл: {n} стр.", { n: plan.pages.length });
    default:
      return "Завершаю запись";
  }
}

export type SavingOps = ReturnType<typeof savingOps>;

// Fields named at most in the save report; the rest are counted.
const RENAMES_NAMED = 3;

/** The save report, followed by the fields renamed because a merged document already had their names. */
function withRenames(report: Message, renamed: readonly RenamedField[]): Message {
  if (renamed.length === 0) return report;
  const named = renamed
    .slice(0, RENAMES_NAMED)
    .map(({ from, to }) => `«${from}» → «${to}»`)
    .join(", ");
  const list = renamed.length > RENAMES_NAMED ? `${named}, …` : named;
  return joined([report, message("переименованы совпавшие поля ({n}): {list}", { n: renamed.length, list })], "; ");
}

/**
 * What the plan builder needs of a tab's state; `fields` are the documents'
 * form fields, needed only to place answers to them (fills).
 */
export function planInput(state: WorkspaceState, fields: readonly ListedField[]): PlanInput {
  const first = state.documents.keys().next();
  return {
    lists: state.lists,
    annotations: state.annotations,
    drawings: state.drawings,
    callouts: state.callouts,
    hiddenObjects: state.hiddenObjects,
    fills: state.fills,
    numbering: state.numbering,
    crop: state.crop,
    fields,
    firstSource: first.done ? null : first.value,
  };
}

/** The folder of the file the first document was opened from; null without one. */
export function firstFolder(state: WorkspaceState): string | null {
  const first = state.handles.values().next();
  const path = first.done ? null : first.value.path;
  if (!path) return null;
  const cut = path.lastIndexOf("/");
  return cut > 0 ? path.slice(0, cut) : cut === 0 ? "/" : null;
}

/** The first document's label, or null without documents. */
export function firstLabel(state: WorkspaceState): string | null {
  const first = state.documents.values().next();
  return first.done ? null : first.value.label;
}

/**
 * `formFields` lists the documents' form fields (once); saving and printing
 * wait for it only when there are answers to place, which exist only once
 * the fields were listed for the form panel.
 */
export function savingOps(ctx: Ctx, formFields: () => Promise<readonly ListedField[]>) {
  const { get } = ctx;

  /** Tells the veil each step of writing `plan`, the `k`th of `files` files, and how far it is. */
  const onStep =
    (plan: EditPlan, k = 0, files = 1) =>
    (step: SaveStep, count?: SaveCount) =>
      ctx.store.dispatch(
        setBusyStep,
        files > 1
          ? joined([message("Файл {k} из {n}", { k: k + 1, n: files }), stepLabel(step, plan, count)], ": ")
          : stepLabel(step, plan, count),
      );

  const fieldsForFills = (state: WorkspaceState) =>
    state.fills.length > 0 ? formFields() : Promise.resolve<readonly ListedField[]>([]);

  /** Whether `paths` may be written: none of them exists yet, or the person agreed to replace those that do. */
  async function confirmReplacing(paths: string[]): Promise<boolean> {
    const { fileExists, confirm } = ctx.deps();
    if (!fileExists) return true;
    const existing: string[] = [];
    for (const path of paths) if (await fileExists(path)) existing.push(path.slice(path.lastIndexOf("/") + 1));
    if (existing.length === 0) return true;
    const { t } = ctx;
    const question = fill(t("В папке уже есть файлы с такими именами: {names}. Заменить их?"), {
      names: existing.join(", "),
    });
    return confirm ? confirm(question) : false;
  }

  /**
   * A file was written, perhaps over one a document was opened from: the
   * documents' kept search answers go, and the next search reads them again.
   */
  const wrote = () => {
    for (const handle of get().handles.values()) handle.forgetSearches();
  };

  /** Resolves to true when every file was written, false when a dialog was cancelled or writing failed. */
  async function save(): Promise<boolean> {
    const { engine, pickSavePath, pickSaveDir } = ctx.deps();
    const state = get();
    if (!engine || state.lists.pages.length === 0) return false;
    ctx.store.dispatch(beginWork, "Сохраняю");
    // The time reported is the writing's, from the moment the person has chosen where.
    let started = ctx.now();
    try {
      const files = buildOutputPlans(planInput(state, await fieldsForFills(state)), true);
      const base = saveBaseName(firstLabel(state));
      if (files.length > 1) {
        const folder = pickSaveDir ? await pickSaveDir() : null;
        if (!folder) return false;
        const targets = files.map((_, k) => `${folder.replace(/\/+$/, "")}/${base}-${k + 1}.pdf`);
        if (!(await confirmReplacing(targets))) return false;
        started = ctx.now();
        let bytes = 0;
        const renamed: RenamedField[] = [];
        for (let k = 0; k < files.length; k++) {
          const written = await engine.applyPlan(
            files[k].plan,
            { kind: "path", path: targets[k] },
            undefined,
            onStep(files[k].plan, k, files.length),
          );
          wrote();
          bytes += written.byteLen;
          renamed.push(...(written.renamedFields ?? []));
        }
        const status = message(
          plural(
            files.length,
            "Сохранён {files} файл: {pages} стр., {size}, за {ms} мс",
            "Сохранено {files} файла: {pages} стр., {size}, за {ms} мс",
            "Сохранено {files} файлов: {pages} стр., {size}, за {ms} мс",
          ),
          {
            files: files.length,
            pages: state.lists.pages.length,
            size: fileSize(bytes),
            ms: Math.round(ctx.now() - started),
          },
        );
        ctx.store.dispatch(saved, withRenames(status, renamed));
        return true;
      }
      // The save dialog itself asks before replacing an existing file.
      const path = pickSavePath ? await pickSavePath(base + "-edited.pdf", firstFolder(state)) : null;
      if (!path) return false;
      started = ctx.now();
      const written = await engine.applyPlan(files[0].plan, { kind: "path", path }, undefined, onStep(files[0].plan));
      wrote();
      const status = message(
        written.pageCount === 1
          ? "Сохранено: 1 стр., {size}, за {ms} мс"
          : "Сохранено: {pages} стр., {size}, за {ms} мс",
        { pages: written.pageCount, size: fileSize(written.byteLen), ms: Math.round(ctx.now() - started) },
      );
      ctx.store.dispatch(saved, withRenames(status, written.renamedFields ?? []));
      return true;
    } catch (thrown) {
      ctx.store.dispatch(setError, ctx.saveErrorLine(thrown));
      return false;
    } finally {
      ctx.store.dispatch(endBusy);
    }
  }

  async function print(): Promise<void> {
    const { engine, printer } = ctx.deps();
    const state = get();
    if (!engine || state.lists.pages.length === 0) return;
    ctx.store.dispatch(beginWork, "Готовлю к печати");
    let path: string | null = null;
    const noPrintWindow = "Окно печати не открылось. Сохраните документ и распечатайте его из просмотрщика.";
    try {
      if (!printer) {
        ctx.store.dispatch(setStatus, noPrintWindow);
        return;
      }
      const [whole] = buildOutputPlans(planInput(state, await fieldsForFills(state)), false);
      path = await printer.preparePath();
      await engine.applyPlan(whole.plan, { kind: "path", path });
      // The print dialog is the window's own: no busy veil behind it.
      ctx.store.dispatch(endBusy);
      const printing = path;
      path = null;
      let sent: boolean;
      try {
        sent = await printer.printFile(printing, firstLabel(state) ?? "TavorinPDF");
      } catch {
        sent = false;
        ctx.store.dispatch(setStatus, noPrintWindow);
      }
      if (sent) ctx.store.dispatch(setStatus, "Документ отправлен в печать");
    } catch (thrown) {
      ctx.store.dispatch(setError, ctx.errorLine(thrown));
    } finally {
      if (path !== null) printer?.discard(path).catch(() => undefined);
      ctx.store.dispatch(endBusy);
    }
  }

  return { save, print };
}
