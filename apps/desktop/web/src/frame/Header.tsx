// The tab's header: the product name and version, the file buttons (open,
// new, save, revert, undo, redo) and the actions (search, notes, turning
// the page, print, keys, settings).
import { PdfEngineError } from "../engine";
import { fill, plural, useT, type Translate } from "../i18n";
import { Icon, shortcutText } from "../settings";
import type { Input } from "../workspace/state";
import { canRedo, canUndo, fileCount, undoLabel } from "../workspace/selectors";
import { toggleKeys, toggleNotes, toggleSettings } from "../workspace/frame";
import { toggleSearch } from "../workspace/search";
import { useFrame, useTab, useWorkspace } from "../workspace/useWorkspace";
import { notesCount } from "./counts";

export type HeaderProps = {
  empty: boolean;
  version: string;
  subtitle?: (t: Translate) => string;
  onOpenInNewTab?: (paths: string[]) => void;
  onNewBlankTab?: () => void;
  pickFiles?: () => Promise<Input[]>;
  maxFileBytes: number;
};

export function Header({
  empty,
  version,
  subtitle,
  onOpenInNewTab,
  onNewBlankTab,
  pickFiles,
  maxFileBytes,
}: HeaderProps) {
  const t = useT();
  const limit = Number.isFinite(maxFileBytes)
    ? fill(t("потолок файла {mb} МБ"), { mb: Math.floor(maxFileBytes / 1048576) })
    : t("без ограничения по размеру");
  return (
    <header className="head">
      <div className="brand" title={[subtitle?.(t), limit].filter(Boolean).join(" · ")}>
        <h1>TavorinPDF</h1>
        {version && <span className="version">{version}</span>}
      </div>
      {!empty && <FileButtons onOpenInNewTab={onOpenInNewTab} onNewBlankTab={onNewBlankTab} pickFiles={pickFiles} />}
      {!empty && <Actions />}
    </header>
  );
}

function FileButtons({
  onOpenInNewTab,
  onNewBlankTab,
  pickFiles,
}: Pick<HeaderProps, "onOpenInNewTab" | "onNewBlankTab" | "pickFiles">) {
  const t = useT();
  const ws = useWorkspace();
  const busy = useTab((s) => s.busy);
  const dirty = useTab((s) => s.dirty);
  const files = useTab(fileCount);
  const undoable = useTab(canUndo);
  const redoable = useTab(canRedo);
  const lastLabel = useTab(undoLabel);

  // With new tabs at hand every picked file opens in a tab of its own.
  const open = async () => {
    if (!onOpenInNewTab || !pickFiles) return void ws.pickAndOpen("replace");
    let inputs: Input[];
    try {
      inputs = await pickFiles();
    } catch (error) {
      ws.store.update((s) => ({ ...s, error: PdfEngineError.fromWire(error).message }));
      return;
    }
    if (inputs.length > 0) onOpenInNewTab(inputs.map((input) => input.path));
  };
  const saveLabel =
    files > 1
      ? fill(t(plural(files, "Сохранить {files} файл", "Сохранить {files} файла", "Сохранить {files} файлов")), {
          files,
        })
      : t("Сохранить");
  const saveTitle = files > 1 ? saveLabel : `${t("Сохранить")} (${shortcutText("S")})`;
  const undoTitle = `${t("Отменить")}${lastLabel ? ": " + t(lastLabel).toLowerCase() : ""} (${shortcutText("Z")})`;
  return (
    <div className="head-files">
      <span className="sep" />
      <button type="button" title={t("Открыть документ")} disabled={busy} onClick={() => void open()}>
        <Icon name="open" size={17} />
        {t("Открыть")}
      </button>
      <button
        type="button"
        title={t("Создать пустой документ")}
        disabled={busy}
        onClick={() => (onNewBlankTab ? onNewBlankTab() : void ws.openBlankDocument())}
      >
        <Icon name="new" size={17} />
        {t("Создать")}
      </button>
      {(dirty || files > 1) && (
        <button type="button" className="primary" title={saveTitle} disabled={busy} onClick={() => void ws.save()}>
          <Icon name="save" size={17} />
          {saveLabel}
        </button>
      )}
      {dirty && (
        <button
          type="button"
          title={t("Вернуть документ к тому виду, что был при открытии")}
          disabled={busy}
          onClick={() => void ws.revertToOpened()}
        >
          <Icon name="undo" size={17} />
          {t("Вернуть как было")}
        </button>
      )}
      <button
        type="button"
        className="icon"
        title={undoTitle}
        aria-label={t("Отменить")}
        disabled={!undoable}
        onClick={() => void ws.undo()}
      >
        <Icon name="undo" size={17} />
      </button>
      <button
        type="button"
        className="icon"
        title={`${t("Вернуть")} (${shortcutText("Z", { shift: true })})`}
        aria-label={t("Вернуть")}
        disabled={!redoable}
        onClick={() => void ws.redo()}
      >
        <Icon name="redo" size={17} />
      </button>
    </div>
  );
}

function Actions() {
  const t = useT();
  const ws = useWorkspace();
  const searchOpen = useTab((s) => s.searchOpen);
  const mode = useTab((s) => s.mode);
  const busy = useTab((s) => s.busy);
  const selected = useTab((s) => s.selection.size);
  const notes = useTab(notesCount);
  const notesOpen = useFrame((s) => s.notesOpen);
  const keysOpen = useFrame((s) => s.keysOpen);
  const settingsOpen = useFrame((s) => s.settingsOpen);

  const rotate = (degrees: number) => (mode === "composer" ? ws.rotateSelection(degrees) : ws.rotateCurrent(degrees));
  const rotateOff = mode === "composer" && selected === 0;
  return (
    <div className="head-actions">
      <button
        type="button"
        className={searchOpen ? "icon active" : "icon"}
        title={`${t("Найти")} (${shortcutText("F")})`}
        aria-label={t("Найти")}
        onClick={() => ws.store.dispatch(toggleSearch)}
      >
        <Icon name="search" size={17} />
      </button>
      <button
        type="button"
        className={notesOpen ? "icon active" : "icon"}
        title={`${t("Примечания")} — ${t("Список записок и выносок")}`}
        aria-label={t("Примечания")}
        onClick={() => ws.store.dispatch(toggleNotes)}
      >
        <Icon name="comments" size={17} />
        {notes > 0 && <span className="badge">{notes}</span>}
      </button>
      <span className="sep" />
      <button
        type="button"
        className="icon"
        title={`${t("Повернуть влево")} ([)`}
        aria-label={t("Повернуть влево")}
        disabled={rotateOff}
        onClick={() => rotate(-90)}
      >
        <Icon name="rotate-left" size={17} />
      </button>
      <button
        type="button"
        className="icon"
        title={`${t("Повернуть вправо")} (])`}
        aria-label={t("Повернуть вправо")}
        disabled={rotateOff}
        onClick={() => rotate(90)}
      >
        <Icon name="rotate-right" size={17} />
      </button>
      <button
        type="button"
        className="icon"
        title={`${t("Печать")} (${shortcutText("P")})`}
        aria-label={t("Печать")}
        disabled={busy}
        onClick={() => void ws.print()}
      >
        <Icon name="print" size={17} />
      </button>
      <span className="sep" />
      <button
        type="button"
        className={keysOpen ? "icon active" : "icon"}
        title={`${t("Клавиши")} (F1)`}
        aria-label={t("Клавиши")}
        onClick={() => ws.store.dispatch(toggleKeys)}
      >
        <span className="head-hint">?</span>
      </button>
      <button
        type="button"
        className={settingsOpen ? "icon active" : "icon"}
        title={t("Настройки")}
        aria-label={t("Настройки")}
        onClick={() => ws.store.dispatch(toggleSettings)}
      >
        <Icon name="settings" size={17} />
      </button>
    </div>
  );
}
