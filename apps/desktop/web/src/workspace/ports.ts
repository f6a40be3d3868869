// What a tab needs from outside: the parts of the engine adapter it calls
// (so tests can hand in a fake), and the services its parent gives it.
import type { DocumentHandle } from "../engine/documentHandle";
import type { NativeEngine } from "../engine/nativeEngine";
import type { SignatureStore } from "../engine/signatureStore";
import type { Rgb } from "../engine/editPlan";
import type { Translate } from "../i18n";
import type { Input } from "./slices/document";
import type { PageObjectInfo } from "../engine/wire";

/** RGBA pixels of a picture. */
export type Picture = { width: number; height: number; rgba: Uint8Array };

/** An open document of the tab. */
export type WorkspaceHandle = DocumentHandle;

/** The engine calls a tab makes. */
export type WorkspaceEngine = Pick<
  NativeEngine,
  "limits" | "open" | "openSample" | "openBlank" | "applyPlan" | "systemFonts" | "addSignature" | "removeSignature"
>;

/** Pictures of pages for the thumbnail column and the page grid (one per tab). */
export type ThumbnailPort = {
  /** A document entered the tab. */
  announce(handle: WorkspaceHandle): void;
  /** A document left the tab. */
  forget(sourceId: number): void;
  /** Drops every cached picture. */
  clear(): void;
};

/** The window's print facility: prints a PDF file the tab wrote. */
export type PrintPort = {
  /** A private path to write the document to be printed. */
  preparePath(): Promise<string>;
  /**
   * Shows the print dialog for the file: true when a job was started, false
   * when the person cancelled; rejects when no dialog could be shown. The
   * file is removed in every case once the job is over.
   */
  printFile(path: string, title: string): Promise<boolean>;
  /** Removes a prepared file that will not be printed. */
  discard(path: string): Promise<void>;
};

/** Group of page objects that edit mode handles as one (a text line, a contour, or one object). */
export type ObjectGroup = {
  /** Object indices; the first names the group. */
  members: readonly number[];
  x: number;
  y: number;
  width: number;
  height: number;
  fill?: { color: Rgb; alpha: number };
  stroke?: { color: Rgb; alpha: number };
  strokeWidth?: number;
};

export type WorkspaceDeps = {
  engine?: WorkspaceEngine | null;
  engineError?: string;
  pickFiles?: () => Promise<Input[]>;
  /** The save dialog, opened in `folder` when given (the first document's own). */
  pickSavePath?: (proposedName: string, folder?: string | null) => Promise<string | null>;
  pickSaveDir?: () => Promise<string | null>;
  /** Turns picked paths into PDF paths (pictures become one-page PDFs). */
  превратить?: (paths: string[]) => Promise<string[]>;
  /** The picture a PDF path was made of by `превратить`, or undefined for any other path. */
  pictureOf?: (path: string) => string | undefined;
  /** Whether a file exists already (several-file saves ask before replacing). */
  fileExists?: (path: string) => Promise<boolean>;
  /** Asks the person a yes-or-no question (replacing existing files). */
  confirm?: (question: string) => Promise<boolean>;
  thumbnails?: ThumbnailPort;
  /** Resolves once the pictures the view asked for are drawn (or none comes); immediate when absent. */
  afterPictures?: () => Promise<void>;
  printer?: PrintPort;
  /** Typed text drawn into a picture (typed-text stamps and the watermark). */
  renderTextImage?: (text: string, sizePt: number, color: Rgb) => Picture;
  /** A picture file read into pixels (a signature added from a file). */
  decodePicture?: (file: Blob) => Promise<Picture>;
  /** The saved-signature library on disk. */
  signatureStore?: Pick<SignatureStore, "list" | "save" | "remove"> | null;
  /**
   * The object groups of a page (text lines, contours); by default every
   * object is a group of its own. With `kept`, the groups shown before the
   * objects changed and the objects the change touched: untouched objects
   * stay in their groups.
   */
  groupObjects?: (
    objects: readonly PageObjectInfo[],
    page: { width: number; height: number },
    contours?: boolean,
    kept?: { members: readonly (readonly number[])[]; changed: ReadonlySet<number> },
  ) => ObjectGroup[];
  /** Recent documents and the page last read in each. */
  addRecent?: (entry: { label: string; byteLen: number; path?: string }) => void;
  placeFor?: (key: string) => number | null;
  savePlace?: (key: string, page: number) => void;
  now?: () => number;
  /** The translator of the tab's language (Russian when absent). */
  t?: Translate;
};
