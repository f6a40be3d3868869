// The tab strip: a tab per workspace with its name and close button, and the
// "+" button. From the keys, the active tab stands in the Tab order and the
// arrows, Home and End switch tabs; a middle click closes a tab.
import type { KeyboardEvent, MouseEvent } from "react";
import { useT } from "../i18n";
import { nextFocus } from "../kit";
import { tabName, type TabRecord } from "./tabs";

export type TabStripProps = {
  tabs: readonly TabRecord[];
  active: number;
  /** A tab pressed with the mouse. */
  onSelect: (id: number) => void;
  /** A tab reached with the keys: the focus goes along with it. */
  onKeySelect: (id: number) => void;
  onClose: (id: number) => void;
  onAdd: () => void;
};

export function TabStrip({ tabs, active, onSelect, onKeySelect, onClose, onAdd }: TabStripProps) {
  const t = useT();
  const onStripKey = (event: KeyboardEvent) => {
    if (!(event.target as Element).matches("[role=tab]") || event.altKey || event.ctrlKey || event.metaKey) return;
    const ids = tabs.map((tab) => tab.id);
    const at = ids.indexOf(active);
    const to = stripTarget(event.key, at, ids.length);
    if (to === null) return;
    event.preventDefault();
    if (to === at) return;
    onKeySelect(ids[to]);
  };

  const nameOf = (title: string) => tabName(title) || t("Новая вкладка");
  return (
    <div className="tabs-bar" role="tablist" onKeyDown={onStripKey}>
      {tabs.map((tab) => {
        const current = tab.id === active;
        return (
          <div
            key={tab.id}
            role="tab"
            aria-selected={current}
            tabIndex={current ? 0 : -1}
            className={current ? "tab current" : "tab"}
            title={tabName(tab.title) || undefined}
            onMouseDown={(event: MouseEvent) => {
              if (event.button === 1) {
                event.preventDefault();
                onClose(tab.id);
              } else if (event.button === 0) {
                // The focus is placed where the switch leads, not on this tab, which the switch takes away.
                event.preventDefault();
                onSelect(tab.id);
              }
            }}
            onAuxClick={(event) => event.button === 1 && event.preventDefault()}
          >
            <span className="tab-name">{nameOf(tab.title)}</span>
            <button
              type="button"
              className="tab-close"
              title={t("Закрыть вкладку")}
              aria-label={t("Закрыть вкладку")}
              onMouseDown={(event) => event.stopPropagation()}
              onClick={() => onClose(tab.id)}
            >
              ×
            </button>
          </div>
        );
      })}
      <button
        type="button"
        className="tab-add"
        title={t("Новая вкладка")}
        aria-label={t("Новая вкладка")}
        onClick={onAdd}
      >
        +
      </button>
    </div>
  );
}

/** The tab an arrow, Home or End moves to from `at` among `count` (wrapping), or null for other keys. */
export function stripTarget(key: string, at: number, count: number): number | null {
  // The strip runs across: right and left step as a menu's down and up do.
  const asMenuKey: Record<string, string> = { ArrowRight: "ArrowDown", ArrowLeft: "ArrowUp", Home: "Home", End: "End" };
  const step = asMenuKey[key];
  return step === undefined ? null : nextFocus(step, at, count);
}
