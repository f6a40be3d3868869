// The engine adapter: the page's only road to documents.
export * from "./editPlan";
export * from "./wire";
export {
  COMMANDS,
  commandCaller,
  invokeCommand,
  type CommandAnswer,
  type CommandArgs,
  type CommandCaller,
  type CommandName,
  type CommandTypes,
  type Invoke,
} from "./commands";
export {
  describeEngineError,
  engineErrorLine,
  NATIVE_LIMITS,
  PdfEngineError,
  type EngineErrorCode,
  type EngineErrorText,
  type EngineLimits,
  type KnownEngineErrorCode,
} from "./errors";
export {
  readRenderAnswer,
  regionArgs,
  renderWidthFor,
  roundHalfUp,
  type RegionRequest,
  type RenderedPage,
  type SizeRequest,
  type WholePageRequest,
} from "./render";
export { DocumentHandle, type FontInput, type ImageInput } from "./documentHandle";
export {
  NativeEngine,
  type AppliedPlan,
  type DocumentSource,
  type OpenOptions,
  type OutputTarget,
} from "./nativeEngine";
export { SignatureStore, signatureKey } from "./signatureStore";
export { pageTextAndLinks, TEXT_AND_LINKS_ENTRIES, type TextAndLinks } from "./textAndLinks";
