// The search panel: the query field (settling before it is searched), the
// two options, the count line, the step buttons and the list of hits.
import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import type { SearchHit } from "../engine/wire";
import { fill, useT } from "../i18n";
import { SEARCH_LIMIT, SEARCH_SETTLE_MS } from "./searchRun";
import { HitList } from "./HitList";
import { useRowHeight } from "./useRowHeight";

export type SearchPanelProps = {
  hits: readonly SearchHit[];
  query: string;
  onQueryChange: (text: string) => void;
  matchCase: boolean;
  onMatchCaseChange: (flag: boolean) => void;
  wholeWord: boolean;
  onWholeWordChange: (flag: boolean) => void;
  busy: boolean;
  searched: boolean;
  active: number | null;
  onPick: (index: number) => void;
  onStep: (direction: 1 | -1) => void;
  onClose: () => void;
};

export function SearchPanel(props: SearchPanelProps) {
  const t = useT();
  const { hits, busy, searched, active, onStep, onClose, onQueryChange } = props;
  const [draft, setDraft] = useState(props.query);
  const field = useRef<HTMLInputElement>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const latestChange = useRef(onQueryChange);
  latestChange.current = onQueryChange;

  // What was typed last, sent at once if the panel closes before it settles:
  // the panel opens again with it, not with the part sent before.
  const typed = useRef(props.query);
  useEffect(() => {
    field.current?.focus();
    field.current?.select();
    return () => {
      if (!timer.current) return;
      clearTimeout(timer.current);
      latestChange.current(typed.current);
    };
  }, []);

  // The query as this panel last sent it: a query that differs came from
  // elsewhere ("Найти это в документе") and replaces what is typed.
  const sent = useRef(props.query);
  useEffect(() => {
    if (props.query === sent.current) return;
    sent.current = props.query;
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
    setDraft(props.query);
    field.current?.focus();
    setSelectDraft((n) => n + 1);
  }, [props.query]);
  // A draft taken from elsewhere is selected, so typing replaces it.
  const [selectDraft, setSelectDraft] = useState(0);
  useEffect(() => {
    if (selectDraft > 0) field.current?.select();
  }, [selectDraft]);

  const change = (text: string) => {
    setDraft(text);
    typed.current = text;
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(() => {
      timer.current = null;
      sent.current = text;
      latestChange.current(text);
    }, SEARCH_SETTLE_MS);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    const step = (d: 1 | -1) => {
      event.preventDefault();
      onStep(d);
    };
    if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      onClose();
    } else if (event.key === "Enter") step(event.shiftKey ? -1 : 1);
    else if (event.key === "ArrowDown") step(1);
    else if (event.key === "ArrowUp") step(-1);
  };

  // Each new list of hits gets a new list, shown from its top.
  const [listed, setListed] = useState({ hits, generation: 0 });
  if (listed.hits !== hits) setListed({ hits, generation: listed.generation + 1 });
  const [rowHeight, measureRow] = useRowHeight();

  const many = hits.length >= SEARCH_LIMIT;
  let count: string;
  if (busy) count = t("Ищу…");
  else if (hits.length > 0)
    count = `${active !== null ? `${active + 1} / ` : ""}${hits.length}${many ? t(" и больше") : ""}`;
  else count = searched && draft.trim() !== "" ? t("Ничего не найдено") : t("Введите, что искать");

  return (
    <div className="search-panel">
      <div className="search-head">
        <strong>{t("Поиск")}</strong>
        <button type="button" aria-label={t("Закрыть")} title={t("Закрыть")} onClick={onClose}>
          ×
        </button>
      </div>
      <input
        ref={field}
        type="search"
        value={draft}
        placeholder={t("Что найти")}
        aria-label={t("Что найти")}
        onChange={(e) => change(e.target.value)}
        onKeyDown={onKeyDown}
      />
      <div className="search-options">
        <label>
          <input
            type="checkbox"
            checked={props.matchCase}
            onChange={(e) => props.onMatchCaseChange(e.target.checked)}
          />
          {t("С учётом регистра")}
        </label>
        <label>
          <input
            type="checkbox"
            checked={props.wholeWord}
            onChange={(e) => props.onWholeWordChange(e.target.checked)}
          />
          {t("Слово целиком")}
        </label>
      </div>
      <div className="search-count">
        <span aria-live="polite">{count}</span>
        <span className="search-steps">
          <button
            type="button"
            disabled={hits.length === 0}
            title={`${t("Предыдущая находка")} (Shift+Enter)`}
            aria-label={t("Предыдущая находка")}
            onClick={() => onStep(-1)}
          >
            ↑
          </button>
          <button
            type="button"
            disabled={hits.length === 0}
            title={`${t("Следующая находка")} (Enter, F3)`}
            aria-label={t("Следующая находка")}
            onClick={() => onStep(1)}
          >
            ↓
          </button>
        </span>
      </div>
      {many && (
        <div className="search-hint">
          {fill(t("Показаны первые {n}. Уточните запрос, чтобы увидеть остальные."), { n: SEARCH_LIMIT })}
        </div>
      )}
      <HitList
        key={listed.generation}
        hits={hits}
        active={active}
        query={props.query}
        matchCase={props.matchCase}
        onPick={props.onPick}
        rowHeight={rowHeight}
        measureRow={measureRow}
      />
    </div>
  );
}
