// A number input that is read when it is left: it shows the value while not
// focused, the typed text while focused; Enter leaves and commits, Escape
// puts the value back and leaves without committing. The owner reads the
// committed text with its own limits (readDecimal reads commas as points).
import { useRef, useState, type InputHTMLAttributes } from "react";

export type DecimalFieldProps = Omit<
  InputHTMLAttributes<HTMLInputElement>,
  "value" | "onChange" | "onBlur" | "onFocus" | "onKeyDown" | "onMouseDown" | "onMouseUp" | "accept"
> & {
  value: number;
  /** The value as shown. */
  format: (value: number) => string;
  /** The text typed, when the field is left other than by Escape. */
  onCommit: (text: string) => void;
  /** Keeps only the characters a number of this field may have. */
  keep?: (text: string) => string;
  /** The text is selected when the field takes the focus, so typing replaces it. */
  selectOnFocus?: boolean;
};

export function DecimalField({ value, format, onCommit, keep, selectOnFocus, ...input }: DecimalFieldProps) {
  const [draft, setDraft] = useState<string | null>(null);
  // What is typed, read by the handlers of the same event (Enter, then the blur it causes).
  const typed = useRef<string | null>(null);
  const pressedToFocus = useRef(false);
  const type = (text: string | null) => {
    typed.current = text;
    setDraft(text);
  };
  const leave = (commit: boolean) => {
    const text = typed.current;
    type(null);
    if (commit && text !== null) onCommit(text);
  };
  return (
    <input
      type="text"
      inputMode="decimal"
      {...input}
      value={draft ?? format(value)}
      onMouseDown={(event) => {
        pressedToFocus.current = document.activeElement !== event.currentTarget;
      }}
      // The release of the press that focused the field would put the caret where it
      // was pressed and undo the selection: the typed number would join the old one.
      onMouseUp={(event) => {
        if (selectOnFocus && pressedToFocus.current) event.preventDefault();
        pressedToFocus.current = false;
      }}
      onFocus={(event) => {
        type(format(value));
        if (selectOnFocus) event.currentTarget.select();
      }}
      onChange={(event) => type(keep ? keep(event.target.value) : event.target.value)}
      onBlur={() => leave(true)}
      onKeyDown={(event) => {
        if (event.key !== "Enter" && event.key !== "Escape") return;
        leave(event.key === "Enter");
        event.currentTarget.blur();
      }}
    />
  );
}
