// The toolbar: the mode switch and the tools of the current mode, each a
// command of the table.
import { useContext, useMemo, useRef, type ReactNode } from "react";
import { useT } from "../i18n";
import { openPlacer } from "../workspace/frame";
import { setError, type Mode } from "../workspace/state";
import { ANNOTATE_TOOLS } from "../workspace/tools";
import { useTab, useWorkspace } from "../workspace/useWorkspace";
import { CommandButton } from "./CommandButton";
import { useCommandRow, type RowEntry } from "./commandRow";
import { OverflowRow } from "./OverflowRow";
import { decodePicture } from "./pictureFile";
import { FrameServicesContext } from "./useCommand";

const MODES: readonly Mode[] = ["reader", "annotate", "edit", "composer"];

export function Toolbar() {
  const t = useT();
  const mode = useTab((s) => s.mode);
  return (
    <div className="toolbar" role="toolbar" aria-label={t("Инструменты")}>
      <div className="modes" role="tablist" aria-label={t("Режим работы")}>
        {MODES.map((entry) => (
          <CommandButton key={entry} id={`mode.${entry}`} iconSize={17} kind="tab" />
        ))}
      </div>
      <span className="sep tall" />
      {mode === "reader" && <ReaderTools />}
      {mode === "annotate" && <AnnotateTools />}
      {mode === "edit" && <EditTools />}
      {mode === "composer" && <PagesTools />}
      <CommandButton id="done" iconSize={16} className="done" />
    </div>
  );
}

function ReaderTools() {
  const t = useT();
  const items = useCommandRow([{ key: "hint", hint: <Hint text={t("Чтение: документ не меняется")} /> }]);
  return <OverflowRow className="tools" items={items} />;
}

function AnnotateTools() {
  const items = useCommandRow([
    ...ANNOTATE_TOOLS.map((tool): RowEntry => ({ id: `tool.${tool.id}`, kind: "toggle" })),
    "sep",
    { id: "signatures" },
    { id: "form" },
  ]);
  return <OverflowRow className="tools" items={items} />;
}

function EditTools() {
  const ws = useWorkspace();
  const services = useContext(FrameServicesContext);
  const chooser = useRef<HTMLInputElement>(null);
  // "Картинка" asks the web view's file chooser for one picture.
  const withChooser = useMemo(() => ({ ...services, choosePicture: () => chooser.current?.click() }), [services]);
  const onPicture = async (file: File | undefined) => {
    if (!file) return;
    try {
      ws.store.dispatch(openPlacer, { name: file.name, image: await decodePicture(file) });
    } catch {
      ws.store.dispatch(setError, "Не удалось прочитать картинку");
    }
  };
  return (
    <FrameServicesContext.Provider value={withChooser}>
      <EditRow>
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
      </EditRow>
    </FrameServicesContext.Provider>
  );
}

/** The edit tools' row, inside the services that let "Картинка" ask for a file. */
function EditRow({ children }: { children: ReactNode }) {
  const t = useT();
  const items = useCommandRow([
    { id: "contours" },
    { id: "textPanel" },
    { id: "picture", className: "as-button" },
    {
      key: "hint",
      hint: <Hint text={t("Щёлкните элемент страницы: текст, фигуру, картинку")} />,
    },
  ]);
  return (
    <OverflowRow className="tools" items={items}>
      {children}
    </OverflowRow>
  );
}

function PagesTools() {
  const items = useCommandRow([
    { id: "duplicatePages" },
    { id: "keepPages" },
    { id: "deletePages" },
    "sep",
    { id: "numbering" },
    { id: "crop" },
    { id: "watermark" },
    "sep",
    { id: "signatures" },
    "sep",
    { id: "addFile" },
    { id: "batch" },
  ]);
  return <OverflowRow className="tools" items={items} />;
}

/** A mode's hint: cut short in a narrow row, and whole when pointed at. */
function Hint({ text }: { text: string }) {
  return (
    <span className="tools-hint" title={text}>
      {text}
    </span>
  );
}
