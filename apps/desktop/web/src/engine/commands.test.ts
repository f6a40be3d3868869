// The command table and the structured argument types against the backend's
// own sources: the commands it registers (with their argument keys in reading
// order), its list of known command names, and the member tables of its
// decoders. A command or key renamed on either side fails here.
import { describe, expect, it } from "vitest";
import { COMMANDS } from "./commands";
import type {
  Annotation,
  AnnotationKind,
  Callout,
  Crop,
  EditPlan,
  FieldFill,
  Ink,
  Markup,
  MarkupKind,
  Numbering,
  NumberPlace,
  ObjectEdit,
  ObjectOp,
  PlannedPage,
  Stamp,
} from "./editPlan";
import type { LiveEdit, LiveOp, SearchOptions, WireFontFile, WireImage } from "./wire";

// The sources lie outside the page's folder, where the bundler may not read: read them from disk.
type Files = { readdirSync(folder: string): string[]; readFileSync(file: string, encoding: "utf8"): string };
const fs = (await import(/* @vite-ignore */ "node:fs" as string)) as Files;
const here = import.meta.url; // through a name, so the bundler leaves the address alone
const backendFolder = decodeURIComponent(new URL("../../../backend/", here).pathname);
const backend = ["commands", "args", "protocol"].flatMap((folder) =>
  fs
    .readdirSync(backendFolder + folder)
    .filter((name) => name.endsWith(".cpp") && !name.endsWith("_test.cpp"))
    .map((name): [string, string] => [
      `${folder}/${name}`,
      fs.readFileSync(`${backendFolder}${folder}/${name}`, "utf8"),
    ]),
);
const source = (name: string) => backend.find(([path]) => path.endsWith(name))?.[1] ?? "";

const stringsIn = (text: string) => [...text.matchAll(/"([^"]*)"/g)].map((m) => m[1]);

/** name -> argument keys of every `CommandRegistration`, in the order `make_command` reads them. */
function registeredCommands(): Map<string, string[]> {
  const found = new Map<string, string[]>();
  const registration = /CommandRegistration\s+\w+\s*\{\s*"(\w+)"\s*,\s*make_command\(([\s\S]*?)\)\s*\}\s*;/g;
  for (const [, text] of backend) {
    for (const [, name, body] of text.matchAll(registration)) {
      found.set(
        name,
        [...body.matchAll(/\(\s*"(\w+)"/g)].map((m) => m[1]),
      );
    }
  }
  return found;
}

/** C++ type name -> member keys of its decoder table, in declaration order. */
function decoderMembers(): Map<string, string[]> {
  const found = new Map<string, string[]>();
  for (const [, text] of backend) {
    for (const [, key, type] of text.matchAll(/member\(\s*"(\w+)"\s*,\s*&(?:\w+::)*(\w+)::\w+/g)) {
      found.set(type, [...(found.get(type) ?? []), key]);
    }
  }
  return found;
}

/** The keys of T, checked at compile time to be all of them. */
const membersOf =
  <T>() =>
  <K extends keyof T & string>(keys: K[] & ([Exclude<keyof T, K>] extends [never] ? unknown : never)) =>
    keys as string[];
/** The members of a string union, checked at compile time to be all of them. */
const allOf =
  <U extends string>() =>
  <K extends U>(names: K[] & ([Exclude<U, K>] extends [never] ? unknown : never)) =>
    names as string[];
type Variant<U, K> = Omit<Extract<U, { kind: K }>, "kind">;

describe("the command table", () => {
  it("finds the backend's sources", () => {
    expect(backend.length).toBeGreaterThan(10);
  });

  it("names exactly the commands the backend registers and knows, with their keys in reading order", () => {
    const registered = registeredCommands();
    const known = stringsIn(/kNames\[\]\s*=\s*\{([\s\S]*?)\};/.exec(source("protocol/command_table.cpp"))?.[1] ?? "");
    const table = Object.keys(COMMANDS).sort();
    expect(table).toHaveLength(39);
    expect([...registered.keys()].sort()).toEqual(table);
    expect([...known].sort()).toEqual(table);
    const tableKeys = Object.fromEntries(Object.entries(COMMANDS).map(([name, row]) => [name, [...row.args]]));
    expect(Object.fromEntries(registered)).toEqual(tableKeys);
  });

  it("answers raw bytes for the render commands only", () => {
    const raw = Object.entries(COMMANDS).filter(([, row]) => row.answer === "raw");
    expect(raw.map(([name]) => name)).toEqual(["render_page", "render_region"]);
  });
});

describe("structured arguments", () => {
  it("carry the members of the backend's decoders, in declaration order", () => {
    const ours: Record<string, string[]> = {
      EditPlan: membersOf<EditPlan>()([
        "pages",
        "stamps",
        "markups",
        "objects",
        "annotations",
        "fills",
        "inks",
        "callouts",
        "numbering",
        "crop",
      ]),
      PlannedPage: membersOf<PlannedPage>()(["source", "pageIndex", "rotationDeg"]),
      Stamp: membersOf<Omit<Stamp, "text">>()(["signature", "page", "x", "y", "width", "rotationDeg", "opacity"]),
      Markup: membersOf<Markup>()(["kind", "page", "x", "y", "width", "height", "color", "opacity"]),
      ObjectEdit: membersOf<ObjectEdit>()(["page", "object", "op"]),
      Annotation: membersOf<Annotation>()([
        "kind",
        "page",
        "x",
        "y",
        "width",
        "height",
        "color",
        "opacity",
        "contents",
        "author",
      ]),
      FieldFill: membersOf<FieldFill>()(["name", "value", "source"]),
      Ink: membersOf<Ink>()(["page", "strokes", "color", "width", "opacity"]),
      Callout: membersOf<Callout>()(["page", "x", "y", "width", "height", "tip", "color", "contents"]),
      Numbering: membersOf<Numbering>()(["place", "format", "start", "from", "to", "sizePt", "marginPt", "color"]),
      Crop: membersOf<Crop>()(["left", "right", "top", "bottom", "byContent", "from", "to"]),
      MoveOp: membersOf<Variant<ObjectOp, "move">>()(["dx", "dy"]),
      SetTextOp: membersOf<Variant<ObjectOp, "setText">>()(["text"]),
      SetFillOp: membersOf<Variant<ObjectOp, "setFill">>()(["color", "alpha"]),
      SetStrokeOp: membersOf<Variant<ObjectOp, "setStroke">>()(["color", "alpha", "width"]),
      ResizeOp: membersOf<Variant<ObjectOp, "resize">>()(["width", "height"]),
      SetHiddenOp: membersOf<Variant<LiveOp, "setHidden">>()(["hidden"]),
      ObjectLiveEdit: membersOf<LiveEdit>()(["object", "op"]),
      TextFont: membersOf<WireFontFile>()(["name", "bytes"]),
      ImageInput: membersOf<WireImage>()(["width", "height", "rgba"]),
      SearchOptions: membersOf<SearchOptions>()(["matchCase", "wholeWord"]),
    };
    const theirs = decoderMembers();
    for (const [type, keys] of Object.entries(ours)) expect({ [type]: theirs.get(type) }).toEqual({ [type]: keys });
  });

  it("give live edits the same members as the plan's object edits, as the backend's decoders share them", () => {
    const theirs = decoderMembers();
    const live: Record<string, string[]> = {
      MoveOp: membersOf<Variant<LiveOp, "move">>()(["dx", "dy"]),
      SetTextOp: membersOf<Variant<LiveOp, "setText">>()(["text"]),
      SetFillOp: membersOf<Variant<LiveOp, "setFill">>()(["color", "alpha"]),
      SetStrokeOp: membersOf<Variant<LiveOp, "setStroke">>()(["color", "alpha", "width"]),
      ResizeOp: membersOf<Variant<LiveOp, "resize">>()(["width", "height"]),
    };
    for (const [type, keys] of Object.entries(live)) expect({ [type]: theirs.get(type) }).toEqual({ [type]: keys });
  });

  it("use the backend's names for kinds, places and tags", () => {
    const plan = source("args/edit_plan_decoding.cpp");
    const live = source("args/live_op_decoding.cpp");
    const names = (text: string, owner: RegExp) => stringsIn(owner.exec(text)?.[1] ?? "");
    expect(names(plan, /decode_number_place[\s\S]*?names = \{([^}]*)\}/)).toEqual(
      allOf<NumberPlace>()(["topLeft", "topCenter", "topRight", "bottomLeft", "bottomCenter", "bottomRight"]),
    );
    expect(names(plan, /decode_annotation_kind[\s\S]*?names = \{([^}]*)\}/)).toEqual(
      allOf<AnnotationKind>()(["highlight", "underline", "strikeout", "squiggly", "note", "square"]),
    );
    expect(names(plan, /decode_markup_kind[\s\S]*?names = \{([^}]*)\}/)).toEqual(
      allOf<MarkupKind>()(["highlight", "underline", "strike", "cover"]),
    );
    expect(names(plan, /kObjectOpNames = \{([^}]*)\}/)).toEqual(
      allOf<ObjectOp["kind"]>()(["move", "delete", "setText", "setFill", "setStroke", "resize"]),
    );
    expect(names(live, /kLiveOpNames = \{([^}]*)\}/)).toEqual(
      allOf<LiveOp["kind"]>()(["move", "setFill", "setStroke", "resize", "setText", "setHidden"]),
    );
  });
});
