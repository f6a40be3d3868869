// The batch panel as a tab opens it: with that tab's signatures (the typed
// texts and watermarks among them left out).
import { useMemo } from "react";
import { useTab } from "../workspace/useWorkspace";
import { BatchPanel, type BatchPanelProps } from "./BatchPanel";

export function TabBatchPanel(props: Omit<BatchPanelProps, "signatures">) {
  const all = useTab((s) => s.signatures);
  const signatures = useMemo(() => all.filter((entry) => !entry.hidden), [all]);
  return <BatchPanel {...props} signatures={signatures} />;
}
