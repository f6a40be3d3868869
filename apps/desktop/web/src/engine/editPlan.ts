// The edit plan: the page's description of one output document, sent with
// the target path to `apply_plan`. These types mirror what the backend
// decodes (apps/desktop/backend/args/edit_plan_decoding.cpp); commands.test.ts
// compares their keys with that decoder, and wireFixture.ts, which holds one
// of every shape, is decoded by the backend's own tests.
//
// Units: every `page` (and `from`, `to`) is a position in `pages`, that is a
// page of the output document. Positions and sizes given as fractions run
// from 0 to 1 over the page as shown after its planned rotation: x and width
// over its width from the left edge, y and height over its height from the
// bottom edge, (x, y) a rectangle's lower-left corner.
//
// Integer members (source, pageIndex, page, object, signature, start, from,
// to, alpha, colour components, rotationDeg of a planned page) must be sent
// as whole numbers: the backend refuses 5.0 or 1e3 where it wants an integer.
// Members marked optional have a default in the backend and may be left out.

/** A colour: red, green, blue, each an integer 0..255. */
export type Rgb = [number, number, number];

/** A point [x, y] in fractions of the shown page. */
export type PlanPoint = [number, number];

/** One output page, in output order. */
export type PlannedPage = {
  /** Id of the open document the page comes from (the `docId` of the open answers); u32. */
  source: number;
  /** 0-based page index in that document; u32. */
  pageIndex: number;
  /** Clockwise turn added to the page's own rotation; the page sends 0, 90, 180 or 270; u16. */
  rotationDeg: number;
};

/** A picture of the backend's signature set placed on a page (signature, typed text, watermark). */
export type Stamp = {
  /** Id answered by `add_signature`; u32. */
  signature: number;
  /** Position in `pages`; u64. */
  page: number;
  /** Lower-left corner of the picture's box before its own turn, fractions of the shown page. */
  x: number;
  y: number;
  /** Width as a fraction of the shown page width; the height follows from the picture's aspect. */
  width: number;
  /** Clockwise turn about the box centre, degrees (0 for signatures and typed text). */
  rotationDeg: number;
  /** 0 invisible .. 1 opaque. */
  opacity: number;
  /** The typed text of a text stamp, kept so it can be typed again; the page's own, skipped by the backend. */
  text?: { value: string; sizePt: number; color: Rgb };
};

export type MarkupKind = "highlight" | "underline" | "strike" | "cover";

/** A rectangle painted into the page; a cover first takes out the objects under it. */
export type Markup = {
  kind: MarkupKind;
  /** Position in `pages`; u64. */
  page: number;
  x: number;
  y: number;
  width: number;
  height: number;
  color: Rgb;
  /** 0..1. */
  opacity: number;
};

/** Edits of an existing page object, tagged by "kind"; "delete" is the one without members. */
export type ObjectOp =
  | { kind: "move"; dx: number; dy: number }
  | { kind: "delete" }
  | { kind: "setText"; text: string }
  | { kind: "setFill"; color: Rgb; alpha: number }
  | { kind: "setStroke"; color: Rgb; alpha: number; width: number }
  | { kind: "resize"; width: number; height: number };

export type ObjectEdit = {
  /** Position in `pages`; u64. */
  page: number;
  /** Index of the object as the page-object records number it; u32. */
  object: number;
  op: ObjectOp;
};

export type AnnotationKind = "highlight" | "underline" | "strikeout" | "squiggly" | "note" | "square";

export type Annotation = {
  kind: AnnotationKind;
  /** Position in `pages`; u64. */
  page: number;
  /** The annotated rectangle; a note has width and height 0 and marks the point (x, y). */
  x: number;
  y: number;
  width: number;
  height: number;
  color: Rgb;
  /** 0..1; the page sends 0.45 for highlight and 1 otherwise. */
  opacity: number;
  /** The note's or mark's text; "" when left out. Never null. */
  contents?: string;
  /** Not used when applying; the page never sends it. */
  author?: string | null;
};

/** A form-field value: "да" checks a check box or selects a radio button. */
export type FieldFill = {
  /** The field's full name as the form-field listing reports it. */
  name: string;
  value: string;
  /**
   * The document whose field it is (documents merged into one file may each
   * have a field of that name); left out: that field in every document.
   */
  source?: number;
};

/** A freehand drawing: each stroke a polyline through its points. */
export type Ink = {
  /** Position in `pages`; u64. */
  page: number;
  strokes: PlanPoint[][];
  color: Rgb;
  /** Line width in points. */
  width: number;
  /** 0..1; 1 when left out. */
  opacity?: number;
};

/** A text box with an optional arrow towards `tip`. */
export type Callout = {
  /** Position in `pages`; u64. */
  page: number;
  x: number;
  y: number;
  width: number;
  height: number;
  /** The point the arrow points at; null or left out: no arrow. */
  tip?: PlanPoint | null;
  color: Rgb;
  contents: string;
};

export type NumberPlace = "topLeft" | "topCenter" | "topRight" | "bottomLeft" | "bottomCenter" | "bottomRight";

/** Page numbers written on the output pages `from`..`to` (inclusive). */
export type Numbering = {
  place: NumberPlace;
  /** "{n}" stands for the page's number, "{всего}" for the total. */
  format: string;
  /** Number of the first numbered page; u32. */
  start: number;
  /** u64. */
  from: number;
  /** u64. */
  to: number;
  /** Font size in points; must be above 0. */
  sizePt: number;
  /** Distance from the page edges in points. */
  marginPt: number;
  color: Rgb;
};

/** Crop margins for the output pages `from`..`to` (inclusive). */
export type Crop = {
  /** Margins as fractions of the shown width (left, right) and height (top, bottom). */
  left: number;
  right: number;
  top: number;
  bottom: number;
  /** Fit the frame to what is drawn; the margins become room kept around it. */
  byContent: boolean;
  /** u64. */
  from: number;
  /** u64. */
  to: number;
};

/** One output document. Every list but `pages` may be left out (empty). */
export type EditPlan = {
  pages: PlannedPage[];
  stamps?: Stamp[];
  markups?: Markup[];
  objects?: ObjectEdit[];
  annotations?: Annotation[];
  fills?: FieldFill[];
  inks?: Ink[];
  callouts?: Callout[];
  /** null or left out: no numbering. */
  numbering?: Numbering | null;
  /** null or left out: no crop. */
  crop?: Crop | null;
};
