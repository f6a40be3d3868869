// The form panel as the tab's frame shows it (annotate mode, "Форма"),
// waiting while the tab lists the form.
import { closeFormPanel } from "../workspace/frame";
import { goToPage } from "../workspace/navigation";
import { listedFields } from "../workspace/selectors";
import { useFrame, useTab, useWorkspace } from "../workspace/useWorkspace";
import type { FormField } from "./fieldModel";
import { FormPanel } from "./FormPanel";

export function FormSlot() {
  const ws = useWorkspace();
  const open = useFrame((s) => s.formPanel);
  // null until the form is listed: opening the panel has it listed.
  const fields = useTab(listedFields);
  const fills = useTab((s) => s.fills);
  if (!open) return null;
  // The fields are those of the first document: show the first planned copy of the field's page.
  const reveal = (field: FormField) => {
    const s = ws.store.get();
    const source = s.documents.keys().next().value;
    const position = s.lists.pages.findIndex((page) => page.source === source && page.pageIndex === field.page);
    if (position >= 0) ws.store.dispatch(goToPage, position);
  };
  return (
    <aside className="object-panel-wrap">
      <FormPanel
        fields={fields}
        fills={fills}
        onChange={ws.answerField}
        onReveal={reveal}
        onClose={() => ws.store.dispatch(closeFormPanel)}
      />
    </aside>
  );
}
