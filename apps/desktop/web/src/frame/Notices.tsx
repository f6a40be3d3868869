// Notices above the header: the first document's digital signatures (outside
// reading, until dismissed).
import { useState } from "react";
import { useT } from "../i18n";
import { signatureNotice } from "../workspace/selectors";
import { useTab } from "../workspace/useWorkspace";

export function Notices() {
  const t = useT();
  const [dismissed, setDismissed] = useState(false);
  const signed = useTab((s) => (s.mode === "reader" ? null : signatureNotice(s, t)));
  if (!signed || dismissed) return null;
  return (
    <div className="notices">
      <div className="notice warn">
        <span>{signed}</span>
        <button type="button" onClick={() => setDismissed(true)}>
          {t("Понятно")}
        </button>
      </div>
    </div>
  );
}
