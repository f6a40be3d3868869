// The text area that edits a callout in its box. Enter (without Shift) or
// leaving the field ends editing with the draft; Shift+Enter is a new line;
// Escape ends it with the contents as they were. Keys typed here go no
// further than the field, so the page's shortcuts do not fire.
import { useLayoutEffect, useRef, useState, type KeyboardEvent } from "react";
import { useT } from "../../i18n";

export type CalloutEditorProps = {
  contents: string;
  /** The draft when editing ends, or null when it was abandoned (Escape). */
  onDone: (text: string | null) => void;
};

export function CalloutEditor({ contents, onDone }: CalloutEditorProps) {
  const t = useT();
  const [draft, setDraft] = useState(contents);
  const area = useRef<HTMLTextAreaElement>(null);
  // Ends once: the blur that follows Enter or Escape is not a second ending.
  const ended = useRef(false);
  const end = (text: string | null) => {
    if (ended.current) return;
    ended.current = true;
    onDone(text);
  };

  useLayoutEffect(() => {
    const field = area.current;
    if (!field) return;
    field.focus();
    field.setSelectionRange(field.value.length, field.value.length);
  }, []);

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    event.stopPropagation();
    if (event.key === "Enter" && !event.shiftKey) {
      event.preventDefault();
      end(draft);
    } else if (event.key === "Escape") {
      event.preventDefault();
      end(null);
    }
  };

  return (
    <textarea
      ref={area}
      className="callout-editor"
      aria-label={t("Выноска")}
      value={draft}
      onChange={(event) => setDraft(event.target.value)}
      onKeyDown={onKeyDown}
      onKeyUp={(event) => event.stopPropagation()}
      onBlur={() => end(draft)}
      onPointerDown={(event) => event.stopPropagation()}
      onClick={(event) => event.stopPropagation()}
      onDoubleClick={(event) => event.stopPropagation()}
    />
  );
}
