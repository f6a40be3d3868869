// The veil over a tab whose work has run for two seconds without a break,
// saying what the work is doing when it tells its steps.
import { useEffect, useState } from "react";
import { say, useT, type Message } from "../i18n";

const VEIL_DELAY_MS = 2000;

export function BusyVeil({ label, step = null }: { label: Message | null; step?: Message | null }) {
  const t = useT();
  const [shown, setShown] = useState(false);
  useEffect(() => {
    setShown(false);
    if (!label) return;
    const timer = setTimeout(() => setShown(true), VEIL_DELAY_MS);
    return () => clearTimeout(timer);
  }, [label]);
  if (!label || !shown) return null;
  return (
    <div className="progress-veil" role="status" aria-live="polite">
      <div className="progress-box">
        <span className="progress-spinner" aria-hidden="true" />
        <div className="progress-text">
          <strong>{say(label, t)}</strong>
          <span className="progress-step">
            {step ? say(step, t) : t("Работа идёт. На тяжёлых файлах это занимает время.")}
          </span>
        </div>
      </div>
    </div>
  );
}
