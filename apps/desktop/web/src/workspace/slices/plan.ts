// The plan slice of a tab's state: the four lists, the page-bound records
// beside them, the live edits per source page and the undo history. Types
// only, with the slice's starting value.
import type { Crop, FieldFill, Numbering } from "../../engine/editPlan";
import type { PageObjectInfo } from "../../engine/wire";
import { EMPTY_HISTORY, type History } from "../history";
import {
  EMPTY_LISTS,
  type Drawing,
  type PageAnnotation,
  type PageCallout,
  type PageKey,
  type PlanLists,
  type SourcePageId,
} from "../model";
import type { Watermark } from "../pageSettings";

export type PlanSlice = {
  lists: PlanLists;
  /** The next page key to hand out. */
  nextKey: PageKey;
  annotations: readonly PageAnnotation[];
  drawings: readonly Drawing[];
  callouts: readonly PageCallout[];
  fills: readonly FieldFill[];
  numbering: Numbering | null;
  crop: Crop | null;
  watermark: Watermark | null;
  // live edits, per source page
  hiddenObjects: ReadonlyMap<SourcePageId, ReadonlySet<number>>;
  objects: ReadonlyMap<SourcePageId, readonly PageObjectInfo[]>;
  revisions: ReadonlyMap<SourcePageId, number>;
  /** Documents changed by live edits: saved from the open document, never as a copy of their file. */
  editedSources: ReadonlySet<number>;
  /** Text and pictures placed live since the last replacing open (no undo exists for them). */
  placedLive: number;
  openingSnapshot: PlanLists | null;
  history: History;
  /** Something is changed since the last save. */
  dirty: boolean;
};

export const initialPlanSlice = (): PlanSlice => ({
  lists: EMPTY_LISTS,
  nextKey: 1,
  annotations: [],
  drawings: [],
  callouts: [],
  fills: [],
  numbering: null,
  crop: null,
  watermark: null,
  hiddenObjects: new Map(),
  objects: new Map(),
  revisions: new Map(),
  editedSources: new Set(),
  placedLive: 0,
  openingSnapshot: null,
  history: EMPTY_HISTORY,
  dirty: false,
});
