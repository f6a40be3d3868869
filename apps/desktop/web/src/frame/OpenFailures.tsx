// The files of the tab that did not open, each named with why, between the
// toolbar and the stage; they stay listed, whatever opens after them, until
// the user closes the list.
import { say, useT } from "../i18n";
import { openFailureLine } from "../workspace/openingActions";
import { useTab, useWorkspace } from "../workspace/useWorkspace";

export function OpenFailures() {
  const t = useT();
  const ws = useWorkspace();
  const failures = useTab((s) => s.openFailures);
  if (failures.length === 0) return null;
  return (
    <div className="open-failed" role="alert">
      <ul>
        {failures.map((failure, i) => (
          <li key={i}>{say(openFailureLine(failure), t)}</li>
        ))}
      </ul>
      <button type="button" aria-label={t("Закрыть")} title={t("Закрыть")} onClick={ws.dismissOpenFailures}>
        ×
      </button>
    </div>
  );
}
