// The tab's header: the product name and version, the file buttons (open,
// new, save, revert, undo, redo) and the actions (search, notes, turning
// the page, print, keys, settings), each a command of the table.
import { fill, useT, type Translate } from "../i18n";
import { useTab } from "../workspace/useWorkspace";
import { CommandButton } from "./CommandButton";
import { useCommandRow } from "./commandRow";
import { OverflowRow } from "./OverflowRow";
import { notesCount } from "./counts";

export type HeaderProps = {
  empty: boolean;
  version: string;
  subtitle?: (t: Translate) => string;
  maxFileBytes: number;
};

export function Header({ empty, version, subtitle, maxFileBytes }: HeaderProps) {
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
      {!empty && <span className="sep" />}
      {!empty && <FileButtons />}
      {!empty && <Actions />}
    </header>
  );
}

/** The file buttons; those the header has no room for go into its "Ещё ▾" menu, Save last. */
function FileButtons() {
  const items = useCommandRow([
    { id: "open", iconSize: 17 },
    { id: "new", iconSize: 17 },
    { id: "save", iconSize: 17, className: "primary", keep: true },
    { id: "revert", iconSize: 17 },
    { id: "undo", variant: "icon", iconSize: 17 },
    { id: "redo", variant: "icon", iconSize: 17 },
  ]);
  return <OverflowRow className="head-files" items={items} />;
}

function Actions() {
  const notes = useTab(notesCount);
  return (
    <div className="head-actions">
      <CommandButton id="searchPanel" variant="icon" iconSize={17} />
      <CommandButton id="notes" variant="icon" iconSize={17}>
        {notes > 0 && <span className="badge">{notes}</span>}
      </CommandButton>
      <span className="sep" />
      <CommandButton id="rotateLeft" variant="icon" iconSize={17} />
      <CommandButton id="rotateRight" variant="icon" iconSize={17} />
      <CommandButton id="print" variant="icon" iconSize={17} />
      <span className="sep" />
      <CommandButton id="keys" variant="icon" glyph={<span className="head-hint">?</span>} />
      <CommandButton id="settings" variant="icon" iconSize={17} />
    </div>
  );
}
