// The form panel as the tab's frame shows it (annotate mode, "Форма"),
// waiting while the tab lists the form of every document it holds.
import { useMemo } from "react";
import { closeFormPanel } from "../workspace/frame";
import { goToPage } from "../workspace/navigation";
import { listedFields } from "../workspace/selectors";
import { useFrame, useTab, useWorkspace } from "../workspace/useWorkspace";
import type { FormField } from "./fieldModel";
import { FormPanel } from "./FormPanel";

export function FormSlot() {
  const ws = useWorkspace();
  const open = useFrame((s) => s.formPanel);
  // null until the forms are listed: opening the panel has them listed.
  const fields = useTab(listedFields);
  const fills = useTab((s) => s.fills);
  const documents = useTab((s) => s.documents);
  // Fields of several documents stand under their documents' names.
  const files = useMemo(() => {
    const sources = new Set((fields ?? []).map((field) => field.source));
    if (sources.size < 2) return undefined;
    return new Map([...documents].map(([id, summary]) => [id, summary.label]));
  }, [fields, documents]);
  const pages = useTab((s) => s.lists.pages);
  const firstSource = documents.keys().next().value;
  if (!open) return null;
  // A field stands on the first planned copy of its document's page: in a
  // merged document the second file's first page is page 3, not 1.
  const positionOf = (field: FormField) => {
    const source = field.source ?? firstSource;
    const position = pages.findIndex((page) => page.source === source && page.pageIndex === field.page);
    return position >= 0 ? position : null;
  };
  const reveal = (field: FormField) => {
    const position = positionOf(field);
    if (position !== null) ws.store.dispatch(goToPage, position);
  };
  return (
    <aside className="object-panel-wrap">
      <FormPanel
        fields={fields}
        fills={fills}
        files={files}
        onChange={ws.answerField}
        onReveal={reveal}
        positionOf={positionOf}
        onClose={() => ws.store.dispatch(closeFormPanel)}
      />
    </aside>
  );
}
