/// <reference types="vite/client" />
// Every text a source passes to t(...) must be a key of the English dictionary
// or a text shown untranslated; otherwise the English interface would show it in
// Russian. The check reads the sources with the TypeScript parser, so it keeps
// up as texts are added anywhere under src/.
import { describe, expect, it } from "vitest";
import ts from "typescript";
import { EN } from "./dictionary";
import { UNTRANSLATED } from "./untranslated";

type Finding = { line: number; text: string; problem?: string };

const calleeName = (node: ts.Expression): string | undefined =>
  ts.isIdentifier(node) ? node.text : ts.isPropertyAccessExpression(node) ? node.name.text : undefined;

const hasLiteral = (node: ts.Node): boolean =>
  ts.isStringLiteralLike(node) || ts.isTemplateExpression(node) || (ts.forEachChild(node, hasLiteral) ?? false);

/** The texts (and misuses) in every t(...) call of one source file. */
function translatedTexts(fileName: string, source: string): Finding[] {
  const kind = fileName.endsWith(".tsx") ? ts.ScriptKind.TSX : ts.ScriptKind.TS;
  const file = ts.createSourceFile(fileName, source, ts.ScriptTarget.Latest, false, kind);
  const found: Finding[] = [];
  const lineOf = (node: ts.Node) => file.getLineAndCharacterOfPosition(node.getStart(file)).line + 1;
  const snippet = (node: ts.Node) => node.getText(file).replace(/\s+/g, " ");

  const argument = (node: ts.Expression): void => {
    if (ts.isStringLiteralLike(node)) found.push({ line: lineOf(node), text: node.text });
    else if (ts.isParenthesizedExpression(node)) argument(node.expression);
    else if (ts.isConditionalExpression(node)) {
      argument(node.whenTrue);
      argument(node.whenFalse);
    } else if (ts.isBinaryExpression(node)) {
      const op = node.operatorToken.kind;
      if (op === ts.SyntaxKind.QuestionQuestionToken || op === ts.SyntaxKind.BarBarToken) {
        argument(node.left);
        argument(node.right);
      } else if (op === ts.SyntaxKind.PlusToken && hasLiteral(node)) {
        found.push({
          line: lineOf(node),
          text: snippet(node),
          problem: "joins texts inside t(...): translate each whole text",
        });
      }
    } else if (ts.isTemplateExpression(node)) {
      found.push({
        line: lineOf(node),
        text: snippet(node),
        problem: "builds a text inside t(...): use a {name} placeholder and fill",
      });
    } else if (ts.isCallExpression(node)) {
      const name = calleeName(node.expression);
      if (name === "plural") node.arguments.slice(1).forEach(argument);
      else if (name === "fill" && hasLiteral(node))
        found.push({
          line: lineOf(node),
          text: snippet(node),
          problem: "fills before translating: write fill(t(text), values)",
        });
    }
  };

  const visit = (node: ts.Node): void => {
    if (ts.isCallExpression(node) && calleeName(node.expression) === "t" && node.arguments.length > 0) {
      argument(node.arguments[0]);
    }
    ts.forEachChild(node, visit);
  };
  visit(file);
  return found;
}

const known = (text: string) => Object.hasOwn(EN, text) || UNTRANSLATED.has(text);

describe("reading t(...) calls", () => {
  it.each([
    ['t("Отмена")', ["Отмена"]],
    ["t('Отмена')", ["Отмена"]],
    ["t(`Отмена`)", ["Отмена"]],
    ['t(" и больше")', [" и больше"]],
    ['t("a \\"b\\" \\u00ABc\\u00BB")', ['a "b" «c»']],
    ['fill(t("выделено {n}"), { n })', ["выделено {n}"]],
    ['props.t("Отмена")', ["Отмена"]],
    ['t(on ? "Да" : "Нет")', ["Да", "Нет"]],
    ['t(label ?? "Изменение")', ["Изменение"]],
    ['t(plural(n, "{n} файл", "{n} файла", "{n} файлов"))', ["{n} файл", "{n} файла", "{n} файлов"]],
    ["t(label)", []],
    ['it("Отмена", () => {}); get("Отмена"); at("x")', []],
    ['// t("в комментарии")\n/* t("и здесь") */ const s = \'t("в строке")\';', []],
    ['const a = <b title={t("Закрыть")}>{t("Отмена")}</b>;', ["Закрыть", "Отмена"]],
  ])("%s", (source, texts) => {
    expect(translatedTexts("x.tsx", source).map((f) => f.problem ?? f.text)).toEqual(texts);
  });

  it.each([
    ['t("Удалить" + " (Delete)")', "joins"],
    ["t(`Страница ${n}`)", "builds"],
    ['t(fill("выделено {n}", { n }))', "fills before"],
  ])("%s is refused", (source, problem) => {
    const [finding] = translatedTexts("x.ts", source);
    expect(finding.problem).toMatch(problem);
  });
});

describe("translated texts in the sources", () => {
  const sources = import.meta.glob<string>("../**/*.{ts,tsx}", { query: "?raw", import: "default", eager: true });
  const scanned = Object.entries(sources).filter(
    ([path]) => !path.startsWith("./") && !/\.test\.tsx?$/.test(path) && !path.endsWith(".d.ts"),
  );

  it("finds the sources", () => {
    expect(scanned.length).toBeGreaterThan(0);
  });

  it("every t(...) text is a dictionary key or shown untranslated", () => {
    const failures: string[] = [];
    for (const [path, source] of scanned) {
      const file = `src/${path.slice(3)}`;
      for (const { line, text, problem } of translatedTexts(path, source)) {
        if (problem) failures.push(`${file}:${line}: ${text} ${problem}`);
        else if (!known(text))
          failures.push(
            `${file}:${line}: t(${JSON.stringify(text)}) is neither a dictionary key nor a text shown untranslated`,
          );
      }
    }
    expect(failures).toEqual([]);
  }, 30_000); // parses every source file: seconds on a busy machine
});
