// The toolbar: the mode switch and the tools of the current mode, each a
// command of the table.
import { useContext, useMemo, useRef } from "react";
import { useT } from "../i18n";
import { openPlacer } from "../workspace/frame";
import { setError, type Mode } from "../workspace/state";
import { ANNOTATE_TOOLS } from "../workspace/tools";
import { useTab, useWorkspace } from "../workspace/useWorkspace";
import { CommandButton } from "./CommandButton";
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
      <div className="tools">
        {mode === "reader" && <span className="tools-hint">{t("Чтение: документ не меняется")}</span>}
        {mode === "annotate" && <AnnotateTools />}
        {mode === "edit" && <EditTools />}
        {mode === "composer" && <PagesTools />}
      </div>
      <CommandButton id="done" iconSize={16} className="done" />
    </div>
  );
}

function AnnotateTools() {
  return (
    <>
      {ANNOTATE_TOOLS.map((tool) => (
        <CommandButton key={tool.id} id={`tool.${tool.id}`} kind="toggle" />
      ))}
      <span className="sep" />
      <CommandButton id="signatures" />
      <CommandButton id="form" />
    </>
  );
}

function EditTools() {
  const t = useT();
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
      ws.store.dispatch(setError, t("Не удалось прочитать картинку"));
    }
  };
  return (
    <FrameServicesContext.Provider value={withChooser}>
      <CommandButton id="contours" />
      <CommandButton id="textPanel" />
      <CommandButton id="picture" className="as-button" />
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
    </FrameServicesContext.Provider>
  );
}

function PagesTools() {
  return (
    <>
      <CommandButton id="duplicatePages" />
      <CommandButton id="keepPages" />
      <CommandButton id="deletePages" />
      <span className="sep" />
      <CommandButton id="numbering" />
      <CommandButton id="crop" />
      <CommandButton id="watermark" />
      <span className="sep" />
      <CommandButton id="signatures" />
      <span className="sep" />
      <CommandButton id="addFile" />
      <CommandButton id="batch" />
    </>
  );
}
