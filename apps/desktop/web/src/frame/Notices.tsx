// Notices above the header: the first document's digital signatures (outside
// reading, until dismissed) and form fields that saving would lose.
import { useState } from "react";
import { useT } from "../i18n";
import { formWarning, signatureNotice } from "../workspace/selectors";
import { useTab } from "../workspace/useWorkspace";

export function Notices() {
  const t = useT();
  const [dismissed, setDismissed] = useState(false);
  const signed = useTab((s) => (s.mode === "reader" ? null : signatureNotice(s, t)));
  const form = useTab((s) => formWarning(s, t));
  if ((!signed || dismissed) && !form) return null;
  return (
    <div className="notices">
      {signed && !dismissed && (
        <div className="notice warn">
          <span>{signed}</span>
          <button type="button" onClick={() => setDismissed(true)}>
            {t("Понятно")}
          </button>
        </div>
      )}
      {form && (
        <div className="notice warn">
          <span>{form}</span>
        </div>
      )}
    </div>
  );
}
