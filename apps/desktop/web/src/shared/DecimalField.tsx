// The one number field of the page. It shows the value while not focused and
// the typed text while focused. One rule for every field:
// - digits and a point or comma can be typed (a minus where negatives are);
//   a comma reads as the point (readDecimal), and the owner of a field of
//   whole numbers rounds what it reads;
// - Enter or leaving the field commits what was typed, if anything was;
// - Escape after typing puts back the text the field had when it took the
//   focus (a live field reports that text again), leaves the field and goes
//   no further: the dialog or picker around it closes on the next Escape;
//   with nothing typed, Escape is left to the dialog or picker, which closes;
// - with a step, the up and down arrows step the typed number within min..max.
import { useRef, useState, type InputHTMLAttributes, type KeyboardEvent } from "react";
import { readDecimal, typedNumber } from "./numbers";

export type DecimalFieldProps = Omit<
  InputHTMLAttributes<HTMLInputElement>,
  | "value"
  | "onChange"
  | "onBlur"
  | "onFocus"
  | "onKeyDown"
  | "onMouseDown"
  | "onMouseUp"
  | "accept"
  | "min"
  | "max"
  | "step"
  | "type"
> & {
  value: number;
  /** The value as shown (its plain number text by default). */
  format?: (value: number) => string;
  /** The text typed, when the field is left other than by Escape. */
  onCommit?: (text: string) => void;
  /** Every change of the text as it is typed, and the text at focus again on Escape. */
  onEntry?: (text: string) => void;
  /** A minus may be typed. */
  negative?: boolean;
  /** The arrow keys step the number by this much, kept within min..max. */
  step?: number;
  min?: number;
  max?: number;
  /** The text is selected when the field takes the focus, so typing replaces it. */
  selectOnFocus?: boolean;
};

/** The dialog shade around a field takes the focus back, so that the next Escape reaches it. */
const FOCUS_HOLDER = '[tabindex="-1"]';

export function DecimalField({
  value,
  format = String,
  onCommit,
  onEntry,
  negative = false,
  step,
  min,
  max,
  selectOnFocus,
  ...input
}: DecimalFieldProps) {
  const [draft, setDraft] = useState<string | null>(null);
  // What is typed, read by the handlers of the same event (Enter, then the blur it causes).
  const typed = useRef<string | null>(null);
  const atFocus = useRef("");
  const changed = useRef(false);
  const pressedToFocus = useRef(false);
  const type = (text: string | null) => {
    typed.current = text;
    setDraft(text);
  };
  const enter = (text: string) => {
    changed.current = true;
    type(text);
    onEntry?.(text);
  };
  const leave = (commit: boolean) => {
    const text = typed.current;
    type(null);
    // Leaving a field nothing was typed into commits nothing (the value shown is not rounded).
    if (commit && text !== null && changed.current) onCommit?.(text);
    changed.current = false;
  };
  const stepBy = (direction: 1 | -1) => {
    if (step === undefined) return;
    const from = readDecimal(typed.current ?? "") ?? value;
    // To the next multiple of the step that way, as a number input steps.
    const steps = from / step + direction;
    let next = (direction > 0 ? Math.floor(steps + 1e-9) : Math.ceil(steps - 1e-9)) * step;
    if (min !== undefined) next = Math.max(min, next);
    if (max !== undefined) next = Math.min(max, next);
    enter(format(next));
  };
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    const field = event.currentTarget;
    // A character typed counts even when it leaves the text as it was ("1" over a selected "1"):
    // the field then sees no change, but Enter is to go where the reader typed.
    if (event.key.length === 1 && !event.ctrlKey && !event.metaKey && !event.altKey) changed.current = true;
    if (event.key === "ArrowUp" || event.key === "ArrowDown") {
      if (step === undefined) return;
      event.preventDefault();
      stepBy(event.key === "ArrowUp" ? 1 : -1);
    } else if (event.key === "Enter") {
      leave(true);
      field.blur();
    } else if (event.key === "Escape") {
      // Nothing typed: the Escape is the dialog's or picker's around it, which closes at once.
      if (!changed.current && (typed.current === null || typed.current === atFocus.current)) return;
      // The field takes this Escape for itself: nothing around it reacts.
      event.preventDefault();
      event.stopPropagation();
      const restored = typed.current !== null && typed.current !== atFocus.current;
      type(null);
      changed.current = false;
      if (restored) onEntry?.(atFocus.current);
      const holder = field.parentElement?.closest<HTMLElement>(FOCUS_HOLDER);
      field.blur();
      holder?.focus({ preventScroll: true });
    }
  };
  return (
    <input
      type="text"
      inputMode="decimal"
      {...input}
      // Marks a field being typed in: the colour picker leaves its Escape to it.
      data-typing={draft !== null ? "" : undefined}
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
        atFocus.current = format(value);
        changed.current = false;
        type(atFocus.current);
        if (selectOnFocus) event.currentTarget.select();
      }}
      onChange={(event) => enter(typedNumber(event.target.value, negative))}
      onBlur={() => leave(true)}
      onKeyDown={onKeyDown}
    />
  );
}
