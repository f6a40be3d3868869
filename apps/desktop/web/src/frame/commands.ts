// The commands of a tab's frame, each described once: its label, its keys
// as shown, when it is shown and enabled, whether it shows as on, and what
// it does. The key map, the header, the toolbar, the context menu and the
// keys dialog all read this table, so a command is enabled by the same rule
// wherever it is reached.
import type { Translate } from "../i18n";
import { fill, plural, say } from "../i18n";
import { modifierLabel } from "../settings";
import { type IconName } from "../kit";
import {
  armSnapshot,
  cancelSnapshot,
  closeKeys,
  closeProperties,
  closeSignaturePopover,
  openBatch,
  openPageDialog,
  toggleFormPanel,
  toggleKeys,
  toggleSettings,
  toggleSignaturePopover,
  toggleTextPanel,
  type ContextMenuState,
  type SelectionStrip,
} from "../workspace/frame";
import { closeTextDraft, copySelectedMark, pasteMark, removeSelectedMark } from "../workspace/marks";
import { goToPage, setZoom } from "../workspace/navigation";
import { toggleContours } from "../workspace/objectActions";
import { toggleNotesPanel } from "../workspace/notesPanel";
import { findText, openSearch, stepHit, toggleSearch } from "../search/searchActions";
import { canRedo, canUndo, fileCount, tabHasForm, undoLabel } from "../workspace/selectors";
import { backToReading, setStatus, type Mode, type WorkspaceState } from "../workspace/state";
import { ANNOTATE_TOOLS, chooseTool, dropTool, type ToolId } from "../workspace/tools";
import type { Workspace } from "../workspace/workspace";
import { copyText } from "./clipboard";
import { selectPageText } from "./pageText";
import { openProperties } from "./properties";
import { zoomStep } from "./zoom";
import { chordMatches, chordText, plain, withMod, type Chord, type KeyEventLike } from "./keyChords";

/** What the tab gives its frame besides its model. */
export type FrameServices = {
  /** "Открыть": the files picked (in new tabs when the window has tabs). */
  openFiles?: () => void;
  /** "Создать": a new blank document (in a new tab when the window has tabs). */
  newDocument?: () => void;
  /** Marks from the text selection's strips with a text-line tool. */
  markFromStrips?: (tool: "highlight" | "underline" | "strike", strips: readonly SelectionStrip[]) => void;
  /** Batch processing is offered. */
  batchAvailable?: boolean;
  /** "Картинка": asks for a picture file to place. */
  choosePicture?: () => void;
};

export type CommandTools = {
  ws: Workspace;
  t: Translate;
  services: FrameServices;
  /** The context menu an item was chosen from (the menu closes before its item runs). */
  menu?: ContextMenuState | null;
};

export type Command = {
  id: string;
  /** The text of its button or menu item (a Russian literal, translated where shown). */
  label: string;
  /** What it is for, shown after the label in the tooltip (" — " between). */
  hint?: string;
  /** The tooltip in full when it is not the label with its hint and keys. */
  title?: string;
  icon?: IconName;
  /**
   * Its keys: what the key map tests a key-down against, and, the first of
   * them, what tooltips and menus show (the keys dialog shows them all).
   */
  keys?: readonly Chord[];
  /** Whether its button or item is there at all (default: always). */
  shown?: (state: WorkspaceState, services: FrameServices) => boolean;
  /** Whether it can be run now (default: always); keys, buttons and menu items all obey it. */
  enabled?: (state: WorkspaceState, menu: ContextMenuState | null) => boolean;
  /** Whether its button shows as on. */
  active?: (state: WorkspaceState) => boolean;
  perform: (tools: CommandTools) => void;
};

const pageCount = (s: WorkspaceState) => s.lists.pages.length;
const idle = (s: WorkspaceState) => !s.busy;
const hasPages = (s: WorkspaceState) => pageCount(s) > 0;
const menuText = (_s: WorkspaceState, menu: ContextMenuState | null) => (menu?.text ?? "").trim() !== "";
/** The context menu a command acts on: the one its item was chosen from, or the one open now. */
const menuOf = ({ ws, menu }: CommandTools) => menu ?? ws.store.get().frame.menu;
const inComposer = (s: WorkspaceState) => s.mode === "composer";

function turn(degrees: 90 | -90) {
  return ({ ws }: CommandTools) =>
    inComposer(ws.store.get()) ? ws.rotateSelection(degrees) : ws.rotateCurrent(degrees);
}

function goTo(to: (s: WorkspaceState) => number) {
  return ({ ws }: CommandTools) => ws.store.dispatch(goToPage, to(ws.store.get()));
}

function zoom(direction: 1 | -1) {
  return ({ ws }: CommandTools) => {
    const s = ws.store.get();
    ws.store.dispatch(setZoom, zoomStep(s.zoom, s.scale, direction));
  };
}

/** Escape closes or cancels the first of what is open; with nothing open it goes back to reading. */
function escape({ ws }: CommandTools): void {
  const s = ws.store.get();
  if (s.frame.menu) return; // the menu closes itself
  if (s.frame.snapshot) return ws.store.dispatch(cancelSnapshot, "Снимок отменён");
  if (s.frame.properties) return ws.store.dispatch(closeProperties);
  if (s.frame.keysOpen) return ws.store.dispatch(closeKeys);
  if (s.textDraft) return ws.store.dispatch(closeTextDraft);
  if (s.frame.signaturePopover) return ws.store.dispatch(closeSignaturePopover);
  if (s.tool) return ws.store.dispatch(dropTool);
  ws.store.dispatch(backToReading);
}

/** Delete takes away what is selected: a mark or a stamp, a page object in edit mode, or the selected pages. */
function removeSelected({ ws }: CommandTools): void {
  const s = ws.store.get();
  if (s.selected?.kind === "object") return void (s.mode === "edit" && ws.hideSelected());
  if (s.selected) return ws.store.dispatch(removeSelectedMark);
  if (inComposer(s)) ws.deleteSelection();
}

/** Delete has something to take away. */
export const removable = (s: WorkspaceState) =>
  s.selected ? s.selected.kind !== "object" || s.mode === "edit" : inComposer(s) && s.selection.size > 0;

function selectPageTextOrSay({ ws }: CommandTools) {
  if (!selectPageText(ws.store.get().current))
    ws.store.dispatch(setStatus, "На этой странице нет текста — только изображение");
}

const MODES: ReadonlyArray<{ mode: Mode; icon: IconName; label: string; hint: string }> = [
  { mode: "reader", icon: "read", label: "Просмотр", hint: "Читать и печатать, ничего не задевая" },
  { mode: "annotate", icon: "markup", label: "Пометки", hint: "Класть своё поверх: замечания, подписи, пометки" },
  { mode: "edit", icon: "content", label: "Правка", hint: "Менять само содержимое страницы" },
  { mode: "composer", icon: "pages", label: "Страницы", hint: "Порядок страниц, повороты, деление на файлы" },
];

const fromMenu = (tool: "highlight" | "underline" | "strike") => (tools: CommandTools) => {
  const menu = menuOf(tools);
  if (menu) tools.services.markFromStrips?.(tool, menu.strips);
};

const COMMAND_LIST = [
  // files and history (header)
  {
    id: "open",
    label: "Открыть",
    title: "Открыть документ",
    icon: "open",
    enabled: idle,
    perform: ({ ws, services }) => (services.openFiles ? services.openFiles() : void ws.pickAndOpen("replace")),
  },
  {
    id: "new",
    label: "Создать",
    title: "Создать пустой документ",
    icon: "new",
    enabled: idle,
    perform: ({ ws, services }) => (services.newDocument ? services.newDocument() : void ws.openBlankDocument()),
  },
  {
    id: "save",
    label: "Сохранить",
    icon: "save",
    keys: [withMod("s")],
    shown: (s) => s.dirty || fileCount(s) > 1,
    enabled: (s) => idle(s) && hasPages(s),
    perform: ({ ws }) => void ws.save(),
  },
  {
    id: "revert",
    label: "Вернуть как было",
    title: "Вернуть документ к тому виду, что был при открытии",
    icon: "undo",
    shown: (s) => s.dirty,
    enabled: idle,
    perform: ({ ws }) => void ws.revertToOpened(),
  },
  {
    id: "undo",
    label: "Отменить",
    icon: "undo",
    keys: [withMod("z")],
    enabled: canUndo,
    perform: ({ ws }) => void ws.undo(),
  },
  {
    id: "redo",
    label: "Повторить",
    icon: "redo",
    keys: [withMod("z", true)],
    enabled: canRedo,
    perform: ({ ws }) => void ws.redo(),
  },
  // actions (header)
  {
    id: "searchPanel",
    label: "Найти",
    icon: "search",
    keys: [withMod("f")],
    active: (s) => s.searchOpen,
    perform: ({ ws }) => ws.store.dispatch(toggleSearch),
  },
  { id: "openSearch", label: "Найти", keys: [withMod("f")], perform: ({ ws }) => ws.store.dispatch(openSearch) },
  {
    id: "searchNext",
    label: "Следующая находка",
    keys: [{ key: "F3", shift: false }, withMod("g")],
    perform: ({ ws }) => ws.store.dispatch(stepHit, 1),
  },
  {
    id: "searchPrevious",
    label: "Предыдущая находка",
    keys: [{ key: "F3", shift: true }, withMod("g", true)],
    perform: ({ ws }) => ws.store.dispatch(stepHit, -1),
  },
  {
    id: "notes",
    label: "Примечания",
    hint: "Список записок и выносок",
    icon: "comments",
    active: (s) => s.frame.notesOpen,
    perform: ({ ws }) => ws.store.dispatch(toggleNotesPanel),
  },
  {
    id: "rotateLeft",
    label: "Повернуть влево",
    icon: "rotate-left",
    keys: [{ key: "[", code: "BracketLeft", mod: "any" }],
    enabled: (s) => (inComposer(s) ? s.selection.size > 0 : hasPages(s)),
    perform: turn(-90),
  },
  {
    id: "rotateRight",
    label: "Повернуть вправо",
    icon: "rotate-right",
    keys: [{ key: "]", code: "BracketRight", mod: "any" }],
    enabled: (s) => (inComposer(s) ? s.selection.size > 0 : hasPages(s)),
    perform: turn(90),
  },
  {
    id: "print",
    label: "Печать",
    icon: "print",
    keys: [withMod("p")],
    enabled: (s) => idle(s) && hasPages(s),
    perform: ({ ws }) => void ws.print(),
  },
  {
    id: "keys",
    label: "Клавиши",
    keys: [{ key: "F1", mod: "any" }],
    active: (s) => s.frame.keysOpen,
    perform: ({ ws }) => ws.store.dispatch(toggleKeys),
  },
  {
    id: "settings",
    label: "Настройки",
    icon: "settings",
    active: (s) => s.frame.settingsOpen,
    perform: ({ ws }) => ws.store.dispatch(toggleSettings),
  },
  // the page's context menu
  {
    id: "copyText",
    label: "Копировать",
    keys: [withMod("c")],
    enabled: menuText,
    perform: (tools) => {
      const { ws } = tools;
      const text = menuOf(tools)?.text ?? "";
      if (text.trim() === "") return;
      // A refused clipboard answers false; the copy never rejects.
      void copyText(text).then((copied) =>
        ws.store.dispatch(setStatus, copied ? "Скопировано" : "Буфер обмена недоступен"),
      );
    },
  },
  { id: "selectText", label: "Выделить весь текст страницы", keys: [withMod("a")], perform: selectPageTextOrSay },
  {
    id: "selectAll",
    label: "Выделить всё",
    keys: [withMod("a")],
    perform: (tools) => {
      const s = tools.ws.store.get();
      if (s.mode === "reader") return selectPageTextOrSay(tools);
      tools.ws.selectPages(s.lists.pages.map((_, i) => i));
    },
  },
  {
    id: "findSelection",
    label: "Найти это в документе",
    enabled: menuText,
    perform: (tools) => tools.ws.store.dispatch(findText, menuOf(tools)?.text ?? ""),
  },
  {
    id: "highlightSelection",
    label: "Подсветить",
    shown: (s) => s.mode === "annotate",
    enabled: menuText,
    perform: fromMenu("highlight"),
  },
  {
    id: "underlineSelection",
    label: "Подчеркнуть",
    shown: (s) => s.mode === "annotate",
    enabled: menuText,
    perform: fromMenu("underline"),
  },
  {
    id: "strikeSelection",
    label: "Зачеркнуть",
    shown: (s) => s.mode === "annotate",
    enabled: menuText,
    perform: fromMenu("strike"),
  },
  {
    id: "snapshot",
    label: "Снимок области",
    enabled: hasPages,
    perform: ({ ws }) => ws.store.dispatch(armSnapshot, "Обведите кусок страницы — он уйдёт в буфер обмена картинкой"),
  },
  {
    id: "properties",
    label: "Свойства документа",
    enabled: hasPages,
    perform: ({ ws }) => void openProperties(ws),
  },
  // keys of the page
  {
    id: "nextPage",
    label: "Следующая страница",
    icon: "next",
    // Space and the arrows scroll a page larger than the view first (see keyScroll.ts).
    keys: [plain("ArrowRight"), plain("ArrowDown"), plain("PageDown"), { key: " ", shift: false, unlisted: true }],
    enabled: (s) => s.current < pageCount(s) - 1,
    perform: goTo((s) => s.current + 1),
  },
  {
    id: "previousPage",
    label: "Предыдущая страница",
    icon: "prev",
    keys: [plain("ArrowLeft"), plain("ArrowUp"), plain("PageUp"), { key: " ", shift: true, unlisted: true }],
    enabled: (s) => s.current > 0,
    perform: goTo((s) => s.current - 1),
  },
  { id: "firstPage", label: "Первая страница", keys: [plain("Home")], perform: goTo(() => 0) },
  { id: "lastPage", label: "Последняя страница", keys: [plain("End")], perform: goTo((s) => pageCount(s) - 1) },
  {
    id: "zoomIn",
    label: "Крупнее",
    icon: "zoom-in",
    keys: [plain("+"), { key: "=", unlisted: true }],
    perform: zoom(1),
  },
  { id: "zoomOut", label: "Мельче", icon: "zoom-out", keys: [plain("-")], perform: zoom(-1) },
  {
    id: "fitPage",
    label: "Вписать в окно",
    keys: [plain("0")],
    perform: ({ ws }) => ws.store.dispatch(setZoom, "fit-page"),
  },
  {
    id: "remove",
    label: "Убрать выделенное",
    keys: [plain("Delete"), plain("Backspace")],
    enabled: removable,
    perform: removeSelected,
  },
  { id: "escape", label: "Отмена", keys: [{ key: "Escape", mod: "any" }], perform: escape },
  {
    id: "copyMark",
    label: "Скопировать пометку",
    keys: [withMod("c")],
    enabled: (s) => s.selected?.kind === "markup" || s.selected?.kind === "stamp",
    perform: ({ ws }) => ws.store.dispatch(copySelectedMark),
  },
  {
    id: "pasteMark",
    label: "Вставить пометку",
    keys: [withMod("v")],
    enabled: (s) => s.copiedMark !== null && hasPages(s),
    perform: ({ ws }) => ws.store.dispatch(pasteMark),
  },
  // the toolbar: modes
  ...MODES.map(({ mode, icon, label, hint }): Command => ({
    id: `mode.${mode}`,
    label,
    title: hint,
    icon,
    active: (s) => s.mode === mode,
    perform: ({ ws }) => ws.setMode(mode),
  })),
  {
    id: "done",
    label: "Готово",
    hint: "Закончить и вернуться к чтению",
    icon: "done",
    keys: [plain("Escape")],
    shown: (s) => s.mode !== "reader",
    perform: ({ ws }) => ws.setMode("reader"),
  },
  // the toolbar: annotate mode
  ...ANNOTATE_TOOLS.map((tool): Command => ({
    id: `tool.${tool.id}`,
    label: tool.label,
    hint: tool.hint,
    icon: tool.id,
    active: (s) => s.tool === tool.id,
    perform: ({ ws }) => ws.store.dispatch(chooseTool, tool.id as ToolId),
  })),
  {
    id: "signatures",
    label: "Подписи",
    title: "Библиотека подписей",
    icon: "sign",
    active: (s) => s.frame.signaturePopover || s.pendingSignature !== null,
    perform: ({ ws }) => ws.store.dispatch(toggleSignaturePopover),
  },
  {
    id: "form",
    label: "Форма",
    title: "Заполнить поля анкеты или бланка",
    icon: "form",
    shown: tabHasForm,
    active: (s) => s.frame.formPanel,
    perform: ({ ws }) => ws.store.dispatch(toggleFormPanel),
  },
  // the toolbar: edit mode
  {
    id: "contours",
    label: "Контуры",
    title: "Собирать отрезки чертежа в детали. Выключите, если склеилось лишнее",
    icon: "contours",
    active: (s) => s.contours,
    perform: ({ ws }) => ws.store.dispatch(toggleContours),
  },
  {
    id: "textPanel",
    label: "Надпись",
    title: "Набрать надпись настоящим текстом страницы",
    icon: "text",
    active: (s) => s.frame.textPanel,
    perform: ({ ws }) => ws.store.dispatch(toggleTextPanel),
  },
  {
    id: "picture",
    label: "Картинка",
    title: "Вставить картинку в страницу",
    icon: "image",
    perform: ({ services }) => services.choosePicture?.(),
  },
  // the toolbar: pages mode
  {
    id: "duplicatePages",
    label: "Дублировать",
    icon: "copy",
    title: "Дублировать",
    enabled: (s) => s.selection.size > 0,
    perform: ({ ws }) => ws.duplicateSelection(),
  },
  {
    id: "keepPages",
    label: "Оставить",
    title: "Оставить только выбранные страницы",
    icon: "keep",
    enabled: (s) => s.selection.size > 0,
    perform: ({ ws }) => ws.keepSelection(),
  },
  {
    id: "deletePages",
    label: "Удалить",
    icon: "trash",
    keys: [plain("Delete")],
    enabled: (s) => s.selection.size > 0 && s.selection.size < pageCount(s),
    perform: ({ ws }) => ws.deleteSelection(),
  },
  {
    id: "numbering",
    label: "Нумерация",
    title: "Проставить номера листов",
    icon: "pages",
    active: (s) => s.numbering !== null,
    perform: ({ ws }) => ws.store.dispatch(openPageDialog, "numbering"),
  },
  {
    id: "crop",
    label: "Обрезка",
    title: "Убрать поля: кайму скана, пустые края чертежа",
    icon: "crop",
    active: (s) => s.crop !== null,
    perform: ({ ws }) => ws.store.dispatch(openPageDialog, "crop"),
  },
  {
    id: "watermark",
    label: "Водяной знак",
    title: "Надпись поперёк каждого листа: «Копия», «Не для тиража»",
    icon: "text",
    active: (s) => s.watermark !== null,
    perform: ({ ws }) => ws.store.dispatch(openPageDialog, "watermark"),
  },
  {
    id: "addFile",
    label: "Добавить файл",
    title: "Добавить к этому страницы другого файла — PDF или картинки",
    icon: "open",
    enabled: idle,
    perform: ({ ws }) => void ws.pickAndOpen("append"),
  },
  {
    id: "batch",
    label: "Пакетно",
    title: "Одно и то же действие сразу над десятками файлов",
    icon: "batch",
    shown: (_s, services) => !!services.batchAvailable,
    enabled: idle,
    perform: ({ ws }) => ws.store.dispatch(openBatch),
  },
] as const satisfies readonly Command[];

export type CommandId = (typeof COMMAND_LIST)[number]["id"] | `mode.${Mode}` | `tool.${ToolId}`;

const COMMANDS = new Map<string, Command>(COMMAND_LIST.map((command) => [command.id, command]));

export function command(id: CommandId): Command {
  const found = COMMANDS.get(id);
  if (!found) throw new Error(`no command ${id}`);
  return found;
}

export const isShown = (id: CommandId, state: WorkspaceState, services: FrameServices = {}) =>
  command(id).shown?.(state, services) ?? true;
export const isEnabled = (id: CommandId, state: WorkspaceState, menu: ContextMenuState | null = state.frame.menu) =>
  command(id).enabled?.(state, menu) ?? true;
export const isActive = (id: CommandId, state: WorkspaceState) => command(id).active?.(state) ?? false;

/** Runs a command when it is enabled now; answers whether it ran. */
export function runCommand(tools: CommandTools, id: CommandId): boolean {
  const state = tools.ws.store.get();
  if (!isEnabled(id, state, tools.menu ?? state.frame.menu)) return false;
  command(id).perform(tools);
  return true;
}

/** The first keys of a command as shown (tooltips, menus), with this platform's modifier. */
export function keysText(id: CommandId, mod: string = modifierLabel()): string | undefined {
  const first = command(id).keys?.[0];
  return first && chordText(first, mod);
}

/** Every key of a command as shown (the keys dialog), each once. */
export function allKeysText(id: CommandId, mod: string = modifierLabel()): string[] {
  const listed = (command(id).keys ?? []).filter((chord) => !chord.unlisted);
  return [...new Set(listed.map((chord) => chordText(chord, mod)))];
}

/** Whether a key-down is one of the command's keys. */
export function isKeyOf(id: CommandId, event: KeyEventLike): boolean {
  return command(id).keys?.some((chord) => chordMatches(event, chord)) ?? false;
}

/** The tooltip: its own title, or the label, " — " and the hint, with the keys in brackets. */
export function commandTitle(id: CommandId, t: Translate, state?: WorkspaceState): string {
  const c = command(id);
  if (c.title) return t(c.title);
  // Saving several files says how many, and no keys.
  if (id === "save" && state && fileCount(state) > 1) return commandLabel(id, t, state);
  let text = t(c.label);
  // Undo names what it would take back.
  if (id === "undo" && state) {
    const last = undoLabel(state);
    if (last) text += ": " + say(last, t).toLowerCase();
  }
  if (c.hint) text += ` — ${t(c.hint)}`;
  const keys = keysText(id);
  return keys ? `${text} (${keys})` : text;
}

/** The text of a command's button; saving names the number of files when the plan is cut. */
export function commandLabel(id: CommandId, t: Translate, state?: WorkspaceState): string {
  if (id === "save" && state) {
    const files = fileCount(state);
    if (files > 1)
      return fill(t(plural(files, "Сохранить {files} файл", "Сохранить {files} файла", "Сохранить {files} файлов")), {
        files,
      });
  }
  return t(command(id).label);
}
