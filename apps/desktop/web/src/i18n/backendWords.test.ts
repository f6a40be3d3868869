// Every refusal and every damaged-input message the backend words is shown in
// English too: the texts are read from the backend's sources as they stand,
// so a message added there without its English fails here. A value the
// message is built with (a number, a name, a reason) is taken as "7".
import { describe, expect, it } from "vitest";
import { backendMessage } from "./backendMessage";
import { say } from "./message";
import { translator } from "./translator";

type Files = {
  readFileSync(file: string, encoding: "utf8"): string;
  readdirSync(dir: string, options: { recursive: true }): string[];
};
const fs = (await import(/* @vite-ignore */ "node:fs" as string)) as Files;
const here = import.meta.url; // through a name, so the bundler leaves the address alone
const root = decodeURIComponent(new URL("../../../../../", here).pathname);

/** The backend's own sources: the PDF layer and the application's backend, tests and fuzzing aside. */
function backendSources(): Map<string, string> {
  const sources = new Map<string, string>();
  for (const folder of ["pdf-core", "apps/desktop/backend"]) {
    for (const name of fs.readdirSync(root + folder, { recursive: true })) {
      if (!/\.(cpp|h)$/.test(name) || /_test\.cpp$|(^|\/)(fuzz|testing)\//.test(name)) continue;
      sources.set(`${folder}/${name}`, fs.readFileSync(`${root}${folder}/${name}`, "utf8"));
    }
  }
  return sources;
}

const LITERAL = /"((?:[^"\\]|\\.)*)"/g;
// Only the escapes the messages use are read; any other stays as written.
const unescaped = (text: string) => text.replace(/\\(["\\])/g, "$1");
const literals = (code: string) => [...code.matchAll(LITERAL)].map((found) => unescaped(found[1]));

/** The argument of the call whose "(" ends just before `from`, up to its closing parenthesis. */
function argumentAt(code: string, from: number): string {
  let depth = 1;
  for (let at = from; at < code.length; at += 1) {
    const c = code[at];
    if (c === '"') {
      at += 1;
      while (code[at] !== '"') at += code[at] === "\\" ? 2 : 1;
    } else if (c === "(") depth += 1;
    else if (c === ")" && --depth === 0) return code.slice(from, at);
  }
  return code.slice(from);
}

/** The text an argument gives, each value it is built with taken as "7". */
function sampleText(argument: string, constants: Map<string, string>): string {
  const formatted = /^\s*fmt::format\(\s*((?:"(?:[^"\\]|\\.)*"\s*)+)/.exec(argument);
  if (formatted) return literals(formatted[1]).join("").replaceAll("{}", "7");
  // Operands joined with +: literals as they are, named texts looked up, anything else a value.
  return argument
    .split(/\+(?=(?:[^"]*"[^"]*")*[^"]*$)/)
    .map((operand) => {
      const texts = literals(operand);
      if (texts.length > 0) return texts.join("");
      return constants.get(operand.trim()) ?? "7";
    })
    .join("");
}

function backendMessages(): { where: string; text: string }[] {
  const sources = backendSources();
  const constants = new Map<string, string>();
  for (const code of sources.values()) {
    for (const found of code.matchAll(/\b(k[A-Z]\w*)\s*=\s*((?:"(?:[^"\\]|\\.)*"\s*)+);/g)) {
      constants.set(found[1], literals(found[2]).join(""));
    }
  }
  const messages: { where: string; text: string }[] = [];
  for (const [file, code] of sources) {
    for (const found of code.matchAll(/CoreError::(?:unsupported|malformed|no_transparency)\(/g)) {
      const text = sampleText(argumentAt(code, found.index + found[0].length), constants);
      // A message made only of values (a place and the reason behind it) has no words of its own.
      // Runs of spaces are shown as one, as the page shows a hint.
      if (/[А-Яа-яЁё]/.test(text)) messages.push({ where: file, text: text.replace(/\s+/g, " ") });
    }
  }
  return messages;
}

describe("the backend's words", () => {
  const messages = backendMessages();

  it("are found in its sources", () => {
    expect(messages.map(({ text }) => text)).toContain(
      "поля обрезки больше самого листа: от страницы ничего не осталось бы",
    );
    expect(messages.map(({ text }) => text)).toContain("документ 7 уже закрыт");
  });

  it("each reads in English with no Russian left", () => {
    const en = translator("en");
    const untranslated = messages
      .map(({ where, text }) => ({ where, text, english: say(backendMessage(text), en) }))
      .filter(({ english }) => /[А-Яа-яЁё]/.test(english))
      .map(({ where, text, english }) => `${where}: ${text} → ${english}`);
    expect(untranslated).toEqual([]);
  });
});
