// Batch processing: one action over many PDF files.
export { BatchPanel, type BatchPanelProps } from "./BatchPanel";
export { TabBatchPanel } from "./TabBatchPanel";

/** What the batch panel is given besides the engine and pickers. */
export type BatchActions = {
  onClose: () => void;
  /** Opens a result in a new tab, when tabs can be made. */
  onOpenResult?: (path: string) => void;
};
