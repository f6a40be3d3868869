// The status bar: the engine's state and the tab's messages, page
// navigation with the page-number field and zoom, and the counts.
import { say, useT } from "../i18n";
import { DecimalField } from "../shared/DecimalField";
import { readDecimal } from "../shared/numbers";
import { goToPage, setZoom } from "../workspace/navigation";
import { useTab, useWorkspace } from "../workspace/useWorkspace";
import { CommandButton } from "./CommandButton";
import { countsParts, countsText } from "./counts";
import { nextFitMode, percentLabel } from "./zoom";

export type StatusBarProps = {
  empty: boolean;
  engineReady: boolean;
  engineError?: string;
};

export function StatusBar({ empty, engineReady, engineError }: StatusBarProps) {
  const t = useT();
  // Kept as said and translated here, so a change of the interface language reaches them.
  const error = say(
    useTab((s) => s.error),
    t,
  );
  const status = say(
    useTab((s) => s.status),
    t,
  );
  const mode = useTab((s) => s.mode);
  const counts = useTab((s) => countsText(s, t));
  const shownCounts = useTab((s) => countsParts(s, t).counts);
  const unsaved = useTab((s) => countsParts(s, t).unsaved);
  // No page counter while no document is open (the password question, a failed open).
  const open = useTab((s) => s.lists.pages.length > 0) && !empty;
  const nav = open && mode !== "composer";
  return (
    <footer className={nav ? "statusbar" : "statusbar plain"}>
      {/* Three columns: what is said, the page navigation in the middle, the counts; none covers another. */}
      <div className="status-said">
        {!engineReady && !engineError && <span>{t("Загрузка движка…")}</span>}
        {engineError && (
          <span className="err" title={engineError}>
            {engineError}
          </span>
        )}
        {error && (
          <span className="err" title={error}>
            {error}
          </span>
        )}
        {!error && status && (
          <span className="status-note" title={status}>
            {status}
          </span>
        )}
      </div>
      {nav && <PageNav />}
      {open && (
        <span className="counts" title={counts}>
          <span className="counts-text">{shownCounts}</span>
          {unsaved && <span className="counts-unsaved">{` · ${unsaved}`}</span>}
        </span>
      )}
    </footer>
  );
}

function PageNav() {
  const t = useT();
  const ws = useWorkspace();
  const current = useTab((s) => s.current);
  const count = useTab((s) => s.lists.pages.length);
  const zoom = useTab((s) => s.zoom);
  const scale = useTab((s) => s.scale);
  // Leaving the field (Enter) goes to the typed page (rounded) when it is one of the document's.
  const go = (text: string) => {
    const typed = readDecimal(text);
    const page = typed === null ? null : Math.round(typed);
    if (page !== null && page >= 1 && page <= count) ws.store.dispatch(goToPage, page - 1);
  };
  const zoomLabel = zoom === "fit-page" ? t("Страница") : zoom === "fit-width" ? t("По ширине") : percentLabel(scale);
  return (
    <div className="status-nav">
      <CommandButton id="previousPage" variant="icon" iconSize={14} />
      <span className="status-counter">
        <DecimalField
          className="page-input"
          title={t("Номер страницы")}
          aria-label={t("Номер страницы")}
          value={current + 1}
          selectOnFocus
          onCommit={go}
        />
        <span className="page-total">/ {count}</span>
      </span>
      <CommandButton id="nextPage" variant="icon" iconSize={14} />
      <span className="status-sep" />
      <CommandButton id="zoomOut" variant="icon" iconSize={14} />
      <button
        type="button"
        className="status-zoom"
        title={t("Вписать в окно")}
        onClick={() => ws.store.dispatch(setZoom, nextFitMode(zoom))}
      >
        {zoomLabel}
      </button>
      <CommandButton id="zoomIn" variant="icon" iconSize={14} />
    </div>
  );
}
