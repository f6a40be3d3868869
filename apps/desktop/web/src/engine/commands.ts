// The backend's commands in one table: each command's argument keys, in the
// order the backend reads them, and the shape of its answer. The adapter
// calls commands only through `commandCaller`, so a wrong key or a wrong
// answer type is a type error here rather than a refusal at run time. The
// test beside this file compares the table with the commands the backend
// registers.
import { invoke as bridgeInvoke } from "../bridge";
import type { EditPlan, Rgb } from "./editPlan";
import type {
  DocumentFont,
  DocumentInfo,
  DocumentMeta,
  DocumentSignature,
  FontRepertoire,
  FormFieldInfo,
  LiveEdit,
  LiveOp,
  OutlineEntry,
  PageLink,
  PageObjectInfo,
  SavedDocument,
  SearchHit,
  SearchOptions,
  SystemFont,
  TextPiece,
  WireBytes,
  WireExtractedSignature,
  WireFontFile,
  WireImage,
  WireSavedSignature,
} from "./wire";

type Command<Args, Answer> = { args: Args; answer: Answer };
type NoArgs = Record<string, never>;

/**
 * Arguments and answers of every command. Integers (ids, indices, pixel
 * sizes) must be whole numbers; the render commands answer raw bytes: width
 * and height as little-endian u32, then RGBA pixels.
 */
export interface CommandTypes {
  add_image: Command<
    { docId: number; pageIndex: number; image: WireImage; x: number; y: number; width: number; height: number },
    number
  >;
  add_signature: Command<{ width: number; height: number; rgba: WireBytes }, WireExtractedSignature>;
  add_text: Command<
    {
      docId: number;
      pageIndex: number;
      text: string;
      font: WireFontFile;
      sizePt: number;
      x: number;
      y: number;
      color: Rgb;
    },
    number
  >;
  apply_plan: Command<{ plan: EditPlan; path: string }, SavedDocument>;
  close_document: Command<{ docId: number }, boolean>;
  delete_signature_file: Command<{ key: string }, null>;
  document_fonts: Command<{ docId: number; maxPages: number; firstPage?: number }, DocumentFont[]>;
  document_meta: Command<{ docId: number }, DocumentMeta>;
  document_outline: Command<{ docId: number }, OutlineEntry[]>;
  document_signatures: Command<{ docId: number }, DocumentSignature[]>;
  edit_object: Command<{ docId: number; page: number; object: number; op: LiveOp }, null>;
  edit_objects: Command<{ docId: number; page: number; edits: LiveEdit[] }, null>;
  font_repertoire: Command<{ docId: number; maxPages: number; firstPage?: number }, FontRepertoire>;
  form_fields: Command<{ docId: number }, FormFieldInfo[]>;
  image_to_pdf: Command<{ path: string }, string>;
  list_objects: Command<{ docId: number; page: number; brief?: boolean | null }, PageObjectInfo[]>;
  list_saved_signatures: Command<NoArgs, WireSavedSignature[]>;
  list_system_fonts: Command<NoArgs, SystemFont[]>;
  load_font: Command<{ path: string }, WireFontFile>;
  missing_glyphs: Command<{ font: WireBytes; text: string }, string>;
  object_info: Command<{ docId: number; page: number; index: number }, PageObjectInfo | null>;
  open_blank: Command<{ width?: number; height?: number }, DocumentInfo>;
  open_document: Command<{ path: string; password: string | null }, DocumentInfo>;
  open_external: Command<{ url: string }, null>;
  open_sample: Command<NoArgs, DocumentInfo>;
  page_links: Command<{ docId: number; page: number }, PageLink[]>;
  page_rotations: Command<{ docId: number; pages: number[] }, number[]>;
  page_text: Command<{ docId: number; page: number }, TextPiece[]>;
  redaction_blocked: Command<
    { docId: number; page: number; x: number; y: number; width: number; height: number },
    boolean
  >;
  remove_signature: Command<{ id: number }, null>;
  render_page: Command<{ docId: number; index: number; width: number }, ArrayBuffer>;
  render_region: Command<
    { docId: number; index: number; fullWidth: number; x: number; y: number; width: number; height: number },
    ArrayBuffer
  >;
  retype_text: Command<{ docId: number; pageIndex: number; object: number; text: string; font: WireFontFile }, number>;
  save_signature_file: Command<{ key: string; name: string; bytes: WireBytes; addedAt: number }, null>;
  search_text: Command<{ docId: number; query: string; options: SearchOptions; limit: number }, SearchHit[]>;
  selftest_enabled: Command<NoArgs, boolean>;
  take_pending_files: Command<NoArgs, string[]>;
  write_diagnostic: Command<{ line: string }, string>;
  write_temp_pdf: Command<{ bytes: WireBytes; name?: string | null }, string>;
}

export type CommandName = keyof CommandTypes;
export type CommandArgs<N extends CommandName> = CommandTypes[N]["args"];
export type CommandAnswer<N extends CommandName> = CommandTypes[N]["answer"];

type TableEntry<N extends CommandName> = {
  readonly args: readonly (keyof CommandArgs<N>)[];
  /** "raw": the answer is an ArrayBuffer; "json": a JSON value. */
  readonly answer: "json" | "raw";
};

/** Argument keys in the backend's reading order, and each answer's form. */
export const COMMANDS = {
  add_image: { args: ["docId", "pageIndex", "image", "x", "y", "width", "height"], answer: "json" },
  add_signature: { args: ["width", "height", "rgba"], answer: "json" },
  add_text: { args: ["docId", "pageIndex", "text", "font", "sizePt", "x", "y", "color"], answer: "json" },
  apply_plan: { args: ["plan", "path"], answer: "json" },
  close_document: { args: ["docId"], answer: "json" },
  delete_signature_file: { args: ["key"], answer: "json" },
  document_fonts: { args: ["docId", "maxPages", "firstPage"], answer: "json" },
  document_meta: { args: ["docId"], answer: "json" },
  document_outline: { args: ["docId"], answer: "json" },
  document_signatures: { args: ["docId"], answer: "json" },
  edit_object: { args: ["docId", "page", "object", "op"], answer: "json" },
  edit_objects: { args: ["docId", "page", "edits"], answer: "json" },
  font_repertoire: { args: ["docId", "maxPages", "firstPage"], answer: "json" },
  form_fields: { args: ["docId"], answer: "json" },
  image_to_pdf: { args: ["path"], answer: "json" },
  list_objects: { args: ["docId", "page", "brief"], answer: "json" },
  list_saved_signatures: { args: [], answer: "json" },
  list_system_fonts: { args: [], answer: "json" },
  load_font: { args: ["path"], answer: "json" },
  missing_glyphs: { args: ["font", "text"], answer: "json" },
  object_info: { args: ["docId", "page", "index"], answer: "json" },
  open_blank: { args: ["width", "height"], answer: "json" },
  open_document: { args: ["path", "password"], answer: "json" },
  open_external: { args: ["url"], answer: "json" },
  open_sample: { args: [], answer: "json" },
  page_links: { args: ["docId", "page"], answer: "json" },
  page_rotations: { args: ["docId", "pages"], answer: "json" },
  page_text: { args: ["docId", "page"], answer: "json" },
  redaction_blocked: { args: ["docId", "page", "x", "y", "width", "height"], answer: "json" },
  remove_signature: { args: ["id"], answer: "json" },
  render_page: { args: ["docId", "index", "width"], answer: "raw" },
  render_region: { args: ["docId", "index", "fullWidth", "x", "y", "width", "height"], answer: "raw" },
  retype_text: { args: ["docId", "pageIndex", "object", "text", "font"], answer: "json" },
  save_signature_file: { args: ["key", "name", "bytes", "addedAt"], answer: "json" },
  search_text: { args: ["docId", "query", "options", "limit"], answer: "json" },
  selftest_enabled: { args: [], answer: "json" },
  take_pending_files: { args: [], answer: "json" },
  write_diagnostic: { args: ["line"], answer: "json" },
  write_temp_pdf: { args: ["bytes", "name"], answer: "json" },
} as const satisfies { readonly [N in CommandName]: TableEntry<N> };

/** Keys a command's type has but its table row does not list (never, when the table is complete). */
type Unlisted<N extends CommandName> = string extends keyof CommandArgs<N>
  ? never // a command without arguments
  : Exclude<keyof CommandArgs<N>, (typeof COMMANDS)[N]["args"][number]>;
type AnyUnlisted = { [N in CommandName]: Unlisted<N> extends never ? never : N }[CommandName];
/** Fails to compile, naming the command, when a row misses one of its command's keys. */
export type CommandTableIsComplete = [AnyUnlisted] extends [never] ? true : AnyUnlisted;
export const commandTableIsComplete: CommandTableIsComplete = true;

/** The window shell's invoke: the JSON answer or an ArrayBuffer; rejects with what the backend sent. */
export type Invoke = (command: string, args?: Record<string, unknown>) => Promise<unknown>;

/** A typed call of one command. */
export type CommandCaller = <N extends CommandName>(command: N, args: CommandArgs<N>) => Promise<CommandAnswer<N>>;

export function commandCaller(invoke: Invoke = bridgeInvoke): CommandCaller {
  return <N extends CommandName>(command: N, args: CommandArgs<N>) =>
    invoke(command, args as Record<string, unknown>) as Promise<CommandAnswer<N>>;
}

/** Commands through the window shell, for the few application commands called outside the adapter. */
export const invokeCommand: CommandCaller = commandCaller();
