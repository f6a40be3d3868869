// The documents slice of a tab's state: the open documents and what was
// fetched about them (forms, signatures, outline, fonts). Types only, with
// the slice's starting value; the actions live above, in the workspace.
import type { DocumentHandle } from "../../engine/documentHandle";
import type {
  DocumentFont,
  DocumentSignature,
  DocumentSummary,
  FontRepertoire,
  FormFieldInfo,
  OutlineEntry,
  SystemFont,
} from "../../engine/wire";

export type OpenMode = "replace" | "append";
/**
 * What a tab opens: in this program always a file path; `shownAs` is the
 * picture the person chose when the path is the PDF made of it.
 */
export type Input = { kind: "path"; path: string; shownAs?: string };

/** The name a file is shown by: the last part of the path the person chose. */
export const fileName = (input: Input): string => {
  const path = input.shownAs ?? input.path;
  return path.slice(path.lastIndexOf("/") + 1) || path;
};

/** An input for `path`, named after the picture it was made of when there is one. */
export function inputFor(path: string, pictureOf?: (path: string) => string | undefined): Input {
  const shownAs = pictureOf?.(path);
  return shownAs === undefined ? { kind: "path", path } : { kind: "path", path, shownAs };
}

/** A form field with the document it belongs to. */
export type ListedField = FormFieldInfo & { source: number };

export type DocumentSlice = {
  /** Source id -> summary, in the order the documents entered the tab; the first one names the tab. */
  documents: ReadonlyMap<number, DocumentSummary>;
  handles: ReadonlyMap<number, DocumentHandle>;
  /**
   * Every document's form fields in the order of `documents`, once something
   * needed them (the form panel, saving answers to them): listing a large
   * form takes the engine seconds, during which it does nothing else.
   */
  fields: readonly ListedField[];
  /** The documents whose forms `fields` lists (`formKey`); null while they are not listed. */
  fieldsOf: string | null;
  docSignatures: readonly DocumentSignature[];
  outline: readonly OutlineEntry[];
  /** The first document has answered its outline (until then an empty `outline` says nothing). */
  outlineKnown: boolean;
  documentFonts: readonly DocumentFont[];
  systemFonts: readonly SystemFont[];
  repertoire: FontRepertoire;
};

/** Which documents a form listing covers: the tab's documents in order. */
export const formKey = (state: Pick<DocumentSlice, "documents">): string => [...state.documents.keys()].join(",");

export const initialDocumentSlice = (): DocumentSlice => ({
  documents: new Map(),
  handles: new Map(),
  fields: [],
  fieldsOf: null,
  docSignatures: [],
  outline: [],
  outlineKnown: false,
  documentFonts: [],
  systemFonts: [],
  repertoire: {},
});
