// The folders of the page form a one-way stack: no folder imports, directly
// or through others, a folder that imports it back. Read from the import
// lines of the sources (tests and the shared test helpers left out, as they
// may reach anywhere).
/// <reference types="vite/client" />
import { describe, expect, it } from "vitest";

const LEFT_OUT = new Set(["testing"]);

/**
 * The bottom of the stack, lowest first: the shell's page side, the
 * translator, the engine adapter, shared helpers, the UI kit, settings. Each
 * imports only folders before it here; everything else stands above them.
 */
const LOW_ORDER = ["bridge", "i18n", "engine", "shared", "kit", "settings"];

/** Every source of the page by its path from src ("./view/PageItem.tsx"), as text. */
const SOURCES = import.meta.glob(["./**/*.ts", "./**/*.tsx", "!./**/*.test.ts", "!./**/*.test.tsx"], {
  query: "?raw",
  import: "default",
  eager: true,
}) as Record<string, string>;

/** folder -> imported folder -> one import that shows it. */
type FolderGraph = Map<string, Map<string, string>>;

/** A path relative to src ("view/PageItem.tsx") joined with an import's name, normalised. */
function resolvePath(from: string, name: string): string {
  const parts = from.split("/").slice(0, -1);
  for (const part of name.split("/")) {
    if (part === "..") parts.pop();
    else if (part !== ".") parts.push(part);
  }
  return parts.join("/");
}

const IMPORTED = /(?:^|[\s;])(?:import|export)\s[^;]*?from\s+["']([^"']+)["']|import\(\s*["']([^"']+)["']\s*\)/g;

export function readFolderGraph(sources: Record<string, string>): FolderGraph {
  const graph: FolderGraph = new Map();
  const folders = new Set(Object.keys(sources).map((path) => path.split("/").slice(1, -1)[0]));
  for (const [path, text] of Object.entries(sources)) {
    const file = path.slice(2);
    const parts = file.split("/");
    if (parts.length < 2 || LEFT_OUT.has(parts[0])) continue;
    const folder = parts[0];
    if (!graph.has(folder)) graph.set(folder, new Map());
    for (const match of text.matchAll(IMPORTED)) {
      const name = match[1] ?? match[2];
      if (!name.startsWith(".")) continue;
      const target = resolvePath(file, name).split("/")[0];
      if (target === folder || !folders.has(target)) continue;
      const edges = graph.get(folder)!;
      if (!edges.has(target)) edges.set(target, `${file} imports ${name}`);
    }
  }
  return graph;
}

/** Every source the entry `start` reaches through its relative imports, by path from src. */
export function reachedFrom(start: string, sources: Record<string, string>): Set<string> {
  const reached = new Set<string>();
  const resolve = (name: string) =>
    ["", ".ts", ".tsx", "/index.ts", "/index.tsx"].map((end) => name + end).find((path) => path in sources);
  const walk = (path: string) => {
    if (reached.has(path)) return;
    reached.add(path);
    for (const match of sources[path].matchAll(IMPORTED)) {
      const name = match[1] ?? match[2];
      if (!name.startsWith(".")) continue;
      const target = resolve("./" + resolvePath(path.slice(2), name));
      if (target) walk(target);
    }
  };
  walk(start);
  return reached;
}

/** Every cycle found by a depth-first walk, each as its folders in order with the import that leads on. */
export function findCycles(graph: FolderGraph): string[] {
  const marks = new Map<string, "open" | "done">();
  const path: string[] = [];
  const cycles: string[] = [];
  const visit = (folder: string) => {
    marks.set(folder, "open");
    path.push(folder);
    for (const [target] of graph.get(folder) ?? []) {
      if (marks.get(target) === "open") {
        const loop = path.slice(path.indexOf(target));
        cycles.push(
          loop
            .map((from, i) => {
              const to = loop[i + 1] ?? target;
              return `${from} -> ${to} (${graph.get(from)!.get(to)})`;
            })
            .join("\n  "),
        );
      } else if (!marks.has(target)) visit(target);
    }
    path.pop();
    marks.set(folder, "done");
  };
  for (const folder of [...graph.keys()].sort()) if (!marks.has(folder)) visit(folder);
  return cycles;
}

/** file -> imported file -> the import, for the sources of one folder among themselves. */
export function readFileGraph(sources: Record<string, string>, folder: string): FolderGraph {
  const graph: FolderGraph = new Map();
  const known = (path: string) =>
    [".ts", ".tsx", "/index.ts"].map((end) => path + end).find((name) => `./${name}` in sources);
  for (const [path, text] of Object.entries(sources)) {
    const file = path.slice(2);
    if (!file.startsWith(`${folder}/`)) continue;
    const edges = new Map<string, string>();
    graph.set(file, edges);
    for (const match of text.matchAll(IMPORTED)) {
      const name = match[1] ?? match[2];
      const target = name.startsWith(".") ? known(resolvePath(file, name)) : undefined;
      if (target?.startsWith(`${folder}/`)) edges.set(target, `imports ${name}`);
    }
  }
  return graph;
}

describe("the page's folders", () => {
  it("import one another one way only", () => {
    expect(Object.keys(SOURCES).length).toBeGreaterThan(100);
    const cycles = findCycles(readFolderGraph(SOURCES));
    expect(cycles, "folder cycles:\n  " + cycles.join("\n\n  ")).toEqual([]);
  });

  it("keep the services low: each imports only those before it in the order", () => {
    const graph = readFolderGraph(SOURCES);
    const upward = LOW_ORDER.flatMap((folder, place) =>
      [...(graph.get(folder) ?? [])]
        .filter(([target]) => !LOW_ORDER.slice(0, place).includes(target))
        .map(([, shown]) => shown),
    );
    expect(upward).toEqual([]);
  });

  it("leave the test helpers out of the product: no product folder imports testing/", () => {
    const graph = readFolderGraph(SOURCES);
    const reaching = [...graph.values()].flatMap((edges) => (edges.has("testing") ? [edges.get("testing")] : []));
    expect(reaching).toEqual([]);
  });

  it("leave the page's entry short of every test helper: nothing main.tsx reaches is in testing/", () => {
    const reached = reachedFrom("./main.tsx", SOURCES);
    expect(reached.has("./app/App.tsx")).toBe(true);
    expect([...reached].filter((path) => path.startsWith("./testing/") || /fake|harness|bench/i.test(path))).toEqual(
      [],
    );
  });

  it("keep the tab's model free of file cycles: its state types sit below the actions", () => {
    const cycles = findCycles(readFileGraph(SOURCES, "workspace"));
    expect(cycles, "file cycles:\n  " + cycles.join("\n\n  ")).toEqual([]);
  });

  it("finds a cycle through three folders", () => {
    const graph: FolderGraph = new Map([
      ["a", new Map([["b", "a/x.ts imports ../b/y"]])],
      ["b", new Map([["c", "b/y.ts imports ../c/z"]])],
      ["c", new Map([["a", "c/z.ts imports ../a/x"]])],
    ]);
    expect(findCycles(graph)).toHaveLength(1);
    expect(findCycles(new Map([["a", new Map([["b", ""]])]]))).toEqual([]);
  });
});
