// The toolbar: the mode switch and the tools of the current mode.
import { useRef } from "react";
import { useT } from "../i18n";
import { Icon } from "../settings";
import {
  openBatch,
  openPageDialog,
  openPlacer,
  toggleFormPanel,
  toggleSignaturePopover,
  toggleTextPanel,
  type PageDialog,
} from "../workspace/frame";
import type { Mode } from "../workspace/state";
import { useFrame, useTab, useWorkspace } from "../workspace/useWorkspace";
import { ANNOTATE_TOOLS, chooseTool, type ToolId } from "../workspace/tools";
import { decodePicture } from "./pictureFile";

const MODES: ReadonlyArray<{ mode: Mode; icon: "read" | "markup" | "content" | "pages"; label: string; hint: string }> =
  [
    { mode: "reader", icon: "read", label: "Просмотр", hint: "Читать и печатать, ничего не задевая" },
    { mode: "annotate", icon: "markup", label: "Пометки", hint: "Класть своё поверх: замечания, подписи, пометки" },
    { mode: "edit", icon: "content", label: "Правка", hint: "Менять само содержимое страницы" },
    { mode: "composer", icon: "pages", label: "Страницы", hint: "Порядок страниц, повороты, деление на файлы" },
  ];

export type ToolbarProps = { batchAvailable: boolean };

export function Toolbar({ batchAvailable }: ToolbarProps) {
  const t = useT();
  const ws = useWorkspace();
  const mode = useTab((s) => s.mode);
  return (
    <div className="toolbar" role="toolbar" aria-label={t("Инструменты")}>
      <div className="modes" role="tablist" aria-label={t("Режим работы")}>
        {MODES.map((entry) => (
          <button
            key={entry.mode}
            type="button"
            role="tab"
            aria-selected={mode === entry.mode}
            className={mode === entry.mode ? "active" : undefined}
            title={t(entry.hint)}
            onClick={() => ws.setMode(entry.mode)}
          >
            <Icon name={entry.icon} size={17} />
            {t(entry.label)}
          </button>
        ))}
      </div>
      <span className="sep tall" />
      <div className="tools">
        {mode === "reader" && <span className="tools-hint">{t("Чтение: документ не меняется")}</span>}
        {mode === "annotate" && <AnnotateTools />}
        {mode === "edit" && <EditTools />}
        {mode === "composer" && <PagesTools batchAvailable={batchAvailable} />}
      </div>
      {mode !== "reader" && (
        <button
          type="button"
          className="done"
          title={`${t("Готово")} — ${t("Закончить и вернуться к чтению")} (Esc)`}
          onClick={() => ws.setMode("reader")}
        >
          <Icon name="done" size={16} />
          {t("Готово")}
        </button>
      )}
    </div>
  );
}

function AnnotateTools() {
  const t = useT();
  const ws = useWorkspace();
  const tool = useTab((s) => s.tool);
  const pending = useTab((s) => s.pendingSignature);
  const hasFields = useTab((s) => s.fields.length > 0);
  const popover = useFrame((s) => s.signaturePopover);
  const formPanel = useFrame((s) => s.formPanel);
  const pick = (id: ToolId) => ws.store.dispatch(chooseTool, id);
  return (
    <>
      {ANNOTATE_TOOLS.map((entry) => (
        <button
          key={entry.id}
          type="button"
          className={tool === entry.id ? "active" : undefined}
          title={`${t(entry.label)} — ${t(entry.hint)}`}
          aria-pressed={tool === entry.id}
          onClick={() => pick(entry.id)}
        >
          <Icon name={entry.id} />
          {t(entry.label)}
        </button>
      ))}
      <span className="sep" />
      <button
        type="button"
        className={popover || pending !== null ? "active" : undefined}
        title={t("Библиотека подписей")}
        onClick={() => ws.store.dispatch(toggleSignaturePopover)}
      >
        <Icon name="sign" />
        {t("Подписи")}
      </button>
      {hasFields && (
        <button
          type="button"
          className={formPanel ? "active" : undefined}
          title={t("Заполнить поля анкеты или бланка")}
          onClick={() => ws.store.dispatch(toggleFormPanel)}
        >
          <Icon name="form" />
          {t("Форма")}
        </button>
      )}
    </>
  );
}

function EditTools() {
  const t = useT();
  const ws = useWorkspace();
  const contours = useTab((s) => s.contours);
  const textPanel = useFrame((s) => s.textPanel);
  const chooser = useRef<HTMLInputElement>(null);
  const onPicture = async (file: File | undefined) => {
    if (!file) return;
    try {
      ws.store.dispatch(openPlacer, { name: file.name, image: await decodePicture(file) });
    } catch {
      ws.store.update((s) => ({ ...s, error: t("Не удалось прочитать картинку") }));
    }
  };
  return (
    <>
      <button
        type="button"
        className={contours ? "active" : undefined}
        title={t("Собирать отрезки чертежа в детали. Выключите, если склеилось лишнее")}
        onClick={() => {
          ws.store.update((s) => ({ ...s, contours: !contours, selectedObject: null }));
        }}
      >
        <Icon name="contours" />
        {t("Контуры")}
      </button>
      <button
        type="button"
        className={textPanel ? "active" : undefined}
        title={t("Набрать надпись настоящим текстом страницы")}
        onClick={() => ws.store.dispatch(toggleTextPanel)}
      >
        <Icon name="text" />
        {t("Надпись")}
      </button>
      <button
        type="button"
        className="as-button"
        title={t("Вставить картинку в страницу")}
        onClick={() => chooser.current?.click()}
      >
        <Icon name="image" />
        {t("Картинка")}
      </button>
      <input
        ref={chooser}
        type="file"
        accept="image/*"
        hidden
        onChange={(event) => {
          void onPicture(event.target.files?.[0]);
          event.target.value = "";
        }}
      />
      <span className="tools-hint">{t("Щёлкните элемент страницы: текст, фигуру, картинку")}</span>
    </>
  );
}

function PagesTools({ batchAvailable }: { batchAvailable: boolean }) {
  const t = useT();
  const ws = useWorkspace();
  const selected = useTab((s) => s.selection.size);
  const pages = useTab((s) => s.lists.pages.length);
  const busy = useTab((s) => s.busy);
  const numbering = useTab((s) => s.numbering !== null);
  const crop = useTab((s) => s.crop !== null);
  const watermark = useTab((s) => s.watermark !== null);
  const open = (pageDialog: PageDialog) => ws.store.dispatch(openPageDialog, pageDialog);
  return (
    <>
      <button type="button" disabled={selected === 0} onClick={() => ws.duplicateSelection()}>
        <Icon name="copy" />
        {t("Дублировать")}
      </button>
      <button
        type="button"
        title={t("Оставить только выбранные страницы")}
        disabled={selected === 0}
        onClick={() => ws.keepSelection()}
      >
        <Icon name="keep" />
        {t("Оставить")}
      </button>
      <button
        type="button"
        title={`${t("Удалить")} (Delete)`}
        disabled={selected === 0 || selected >= pages}
        onClick={() => ws.deleteSelection()}
      >
        <Icon name="trash" />
        {t("Удалить")}
      </button>
      <span className="sep" />
      <button
        type="button"
        className={numbering ? "active" : undefined}
        title={t("Проставить номера листов")}
        onClick={() => open("numbering")}
      >
        <Icon name="pages" />
        {t("Нумерация")}
      </button>
      <button
        type="button"
        className={crop ? "active" : undefined}
        title={t("Убрать поля: кайму скана, пустые края чертежа")}
        onClick={() => open("crop")}
      >
        <Icon name="crop" />
        {t("Обрезка")}
      </button>
      <button
        type="button"
        className={watermark ? "active" : undefined}
        title={t("Надпись поперёк каждого листа: «Копия», «Не для тиража»")}
        onClick={() => open("watermark")}
      >
        <Icon name="text" />
        {t("Водяной знак")}
      </button>
      <span className="sep" />
      <button
        type="button"
        title={t("Добавить к этому страницы другого файла — PDF или картинки")}
        disabled={busy}
        onClick={() => void ws.pickAndOpen("append")}
      >
        <Icon name="open" />
        {t("Добавить файл")}
      </button>
      {batchAvailable && (
        <button
          type="button"
          title={t("Одно и то же действие сразу над десятками файлов")}
          disabled={busy}
          onClick={() => ws.store.dispatch(openBatch)}
        >
          <Icon name="batch" />
          {t("Пакетно")}
        </button>
      )}
    </>
  );
}
