// "С листа" and "По лист": the range of pages a Pages-mode dialog acts on,
// shown from 1; each entry gives the dialog's settings with the new range
// (the other end follows, so the range never turns inside out).
import { useT } from "../../i18n";
import { DialogNumberField } from "./DialogNumberField";
import { fromEntry, toEntry } from "./entries";

type Props<R extends { from: number; to: number }> = {
  /** The dialog's settings, holding the zero-based range. */
  shown: R;
  pageCount: number;
  onChange: (settings: R) => void;
};

export function PageRangeFields<R extends { from: number; to: number }>({ shown, pageCount, onChange }: Props<R>) {
  const t = useT();
  return (
    <>
      <DialogNumberField
        label={t("С листа")}
        value={shown.from + 1}
        min={1}
        max={pageCount}
        onEntry={(text) => onChange(fromEntry(shown, text, pageCount))}
      />
      <DialogNumberField
        label={t("По лист")}
        value={shown.to + 1}
        min={1}
        max={pageCount}
        onEntry={(text) => onChange(toEntry(shown, text, pageCount))}
      />
    </>
  );
}
