// Shapes of the backend's arguments and answers, as the commands read and
// write them. Points are PDF points (32-bit floats) in the page's unrotated
// space, measured from the lower-left corner of the page's visible area,
// unless a type says otherwise; a float that is not finite arrives as null.
import type { Rgb } from "./editPlan";

/**
 * One page of an open document; sizes in points as displayed (own rotation
 * applied). `rotationDeg` is the page's own rotation: 0 until the backend has
 * read it, which the document handle has it do before it answers anything
 * placed on the page (text, links, hits, objects).
 */
export type PageSummary = { index: number; widthPt: number; heightPt: number; rotationDeg: number };

/**
 * The summary of an open document. `label` is the file's name for files.
 * `hasForm`: the document has an interactive form; telling so lists and
 * builds nothing (`form_fields` lists it).
 */
export type DocumentSummary = {
  label: string;
  byteLen: number;
  pageCount: number;
  pages: PageSummary[];
  hasForm: boolean;
};

/** A page as the open commands answer it: opening reads no page, so its own rotation is null until read. */
export type WirePageSummary = Omit<PageSummary, "rotationDeg"> & { rotationDeg: number | null };

/** The answer of the open commands. */
export type DocumentInfo = {
  docId: number;
  info: Omit<DocumentSummary, "pages"> & { pages: (PageSummary | WirePageSummary)[] };
};

export type PageObjectKind = "text" | "path" | "image" | "shading" | "form" | "unsupported";

/** A fill or stroke paint; alpha 1..255 (a paint of alpha 0 is never sent). */
export type ObjectPaint = { color: Rgb; alpha: number };

/**
 * One page object. Brief records carry only index, kind and the box; detailed
 * records add the optional members that apply (text members for text objects).
 */
export type PageObjectInfo = {
  /** Position in the page's object list: the handle of live edits and the plan's object edits. */
  index: number;
  kind: PageObjectKind;
  x: number;
  y: number;
  width: number;
  height: number;
  text?: string;
  /** The font size times the object's matrix d; 0 when unknown. */
  fontSize?: number;
  /** Base font name without a subset tag. */
  font?: string;
  fill?: ObjectPaint;
  stroke?: ObjectPaint;
  strokeWidth?: number;
};

/**
 * One live edit of a page object, tagged by "kind". setHidden moves the object
 * 100,000 points up (true) or down (false), keeping it and its index.
 */
export type LiveOp =
  | { kind: "move"; dx: number; dy: number }
  | { kind: "setFill"; color: Rgb; alpha: number }
  | { kind: "setStroke"; color: Rgb; alpha: number; width: number }
  | { kind: "resize"; width: number; height: number }
  | { kind: "setText"; text: string }
  | { kind: "setHidden"; hidden: boolean };

/** One member's change in a group edit: `op` on object `object` of the page. */
export type LiveEdit = { object: number; op: LiveOp };

/** A piece of a page's text with its box. */
/**
 * A run of a page's text in its rectangle. `glyphs`, one per code point of
 * `text`, gives each character's left and right edge (points), or null for a
 * space or line break the engine put in.
 */
export type TextPiece = {
  x: number;
  y: number;
  width: number;
  height: number;
  text: string;
  glyphs?: readonly (readonly [number, number] | null)[];
};

/** Where a link leads: a page of the same document (0-based), or an external address as the document gives it. */
export type LinkTarget = { kind: "page"; page: number } | { kind: "uri"; uri: string };

export type PageLink = { x: number; y: number; width: number; height: number; target: LinkTarget };

export type SearchOptions = { matchCase: boolean; wholeWord: boolean };

/** One occurrence of a query; `context` is the text around it, "…" marking cut ends. */
export type SearchHit = { page: number; x: number; y: number; width: number; height: number; context: string };

export type FieldKind = "text" | "checkbox" | "radio" | "comboBox" | "listBox" | "pushButton" | "signature" | "unknown";

/**
 * One form-field widget (a radio group gives one record per button). A check
 * box or radio button reports "да" when checked and "" when not.
 */
export type FormFieldInfo = {
  name: string;
  required: boolean;
  kind: FieldKind;
  page: number;
  x: number;
  y: number;
  width: number;
  height: number;
  value: string | null;
  /** Option labels of combo and list boxes; empty for other kinds. */
  options: string[];
  readOnly: boolean;
  multiline: boolean;
};

/** An installed font family. `style` is left out for the family's plain file. */
/** `latin`: the character map has every letter A-Z and a-z (absent from older answers: not known). */
export type SystemFont = { name: string; style?: string; path: string; cyrillic: boolean; latin?: boolean };

/** A font used by a document's text. */
export type DocumentFont = { name: string; embedded: boolean };

/** Font name -> the characters drawn in that font. */
export type FontRepertoire = Record<string, string>;

/** A whole font file as `load_font` answers it and the placing commands take it. */
export type FontFile = { name: string; bytes: Uint8Array };

/** An RGBA picture: rows from the top, 4 bytes a pixel, not premultiplied. */
export type RgbaImage = { width: number; height: number; rgba: Uint8Array };

/** A signature's ink as `add_signature` answers it: transparent outside the ink. */
export type ExtractedSignature = { id: number; width: number; height: number; inkCoverage: number; rgba: Uint8Array };

/** A saved signature: the PNG file's bytes, time added in milliseconds since 1970. */
export type SavedSignature = { key: string; name: string; bytes: Uint8Array; addedAt: number };

/** Document properties; every value "" when absent; dates are raw PDF date strings. */
export type DocumentMeta = {
  title: string;
  author: string;
  subject: string;
  keywords: string;
  creator: string;
  producer: string;
  created: string;
  modified: string;
  version: string;
};

/** A bookmark in tree order; `page` is left out when it leads to no page. */
export type OutlineEntry = { title: string; page?: number; depth: number };

/** A digital signature of the document. */
export type DocumentSignature = { reason: string | null; signedAt: string | null };

/** A field of a later document renamed on saving because the output already had its name. */
export type RenamedField = { from: string; to: string };

/** What `apply_plan` wrote; `renamedFields` only when fields were renamed. */
export type SavedDocument = { path: string; byteLen: number; pageCount: number; renamedFields?: RenamedField[] };

/**
 * Byte buffers as commands take and answer them: the bridge sends typed
 * arrays as raw bytes and gives answered buffers as Uint8Arrays; a plain
 * array of numbers is the JSON form other callers use.
 */
export type WireBytes = Uint8Array | number[];
export type WireFontFile = { name: string; bytes: WireBytes };
export type WireImage = { width: number; height: number; rgba: WireBytes };
export type WireExtractedSignature = Omit<ExtractedSignature, "rgba"> & { rgba: WireBytes };
export type WireSavedSignature = Omit<SavedSignature, "bytes"> & { bytes: WireBytes };
