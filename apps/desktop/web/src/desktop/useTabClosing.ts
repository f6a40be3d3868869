// Closing tabs that hold unsaved work: closing such a tab makes it active and
// asks first, and the window's close guard asks about every one of them in
// turn. One question shows at a time; its answer settles the waiting close.
import { useCallback, useEffect, useMemo, useState } from "react";
import { guardAll, mayCloseTab, type CloseAnswer, type CloseQuestions } from "./tabs";
import type { TabList } from "./useTabList";
import type { TabReports } from "./useTabReports";

type Question = { id: number; resolve: (answer: CloseAnswer) => void };

export function useTabClosing(
  list: Pick<TabList, "activate" | "remove">,
  reports: TabReports,
  onCloseGuardChange: (guard: () => Promise<boolean>) => void,
) {
  const { activate, remove } = list;
  const [question, setQuestion] = useState<Question | null>(null);

  const ask = useCallback(
    (id: number) =>
      new Promise<CloseAnswer>((resolve) => {
        activate(id);
        setQuestion({ id, resolve });
      }),
    [activate],
  );
  const questions = useMemo<CloseQuestions>(() => ({ ask, save: reports.save }), [ask, reports]);

  const closeTab = useCallback(
    async (id: number) => {
      if (reports.isDirty(id) && !(await mayCloseTab(id, questions))) return;
      remove(id);
      reports.forget(id);
    },
    [questions, reports, remove],
  );

  useEffect(() => {
    onCloseGuardChange(() => guardAll([...reports.dirty()], reports.isDirty, questions));
  }, [onCloseGuardChange, questions, reports]);

  const answer = (value: CloseAnswer) => {
    if (!question) return;
    setQuestion(null);
    question.resolve(value);
  };

  /** The tab being asked about, or null. */
  const asking = question ? question.id : null;
  return { asking, answer, closeTab };
}
