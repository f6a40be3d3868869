// Batch processing: one action over many PDF files.
export { BatchPanel, type BatchPanelProps } from "./BatchPanel";
export { TabBatchPanel } from "./TabBatchPanel";
