// The form panel as the tab's frame shows it (annotate mode, "Форма").
import { setFrame, useFrame, useFrameStore } from "../frame/frameState";
import { useTab, useWorkspace } from "../workspace/useWorkspace";
import type { FormField } from "./fieldModel";
import { FormPanel } from "./FormPanel";

export function FormSlot() {
  const ws = useWorkspace();
  const frame = useFrameStore();
  const open = useFrame((s) => s.formPanel);
  const fields = useTab((s) => s.fields);
  const fills = useTab((s) => s.fills);
  if (!open) return null;
  const reveal = (field: FormField) =>
    ws.store.update((s) => {
      // The fields are those of the first document: show the first planned copy of the field's page.
      const source = s.documents.keys().next().value;
      const position = s.lists.pages.findIndex((page) => page.source === source && page.pageIndex === field.page);
      return position < 0 || position === s.current ? s : { ...s, current: position };
    });
  return (
    <aside className="object-panel-wrap">
      <FormPanel
        fields={fields}
        fills={fills}
        onChange={ws.answerField}
        onReveal={reveal}
        onClose={() => setFrame(frame, { formPanel: false })}
      />
    </aside>
  );
}
