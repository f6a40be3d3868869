// A text kept for later showing (the status and error lines, history labels):
// the Russian text the dictionary is keyed by, with the values of its
// placeholders, translated each time it is shown, so a change of the
// interface language reaches texts said before it. A value that is itself a
// message is translated too; plain values (names, numbers) are shown as given.
import { fill, type Translate } from "./translator";

export type Message =
  | string
  | {
      readonly text: string;
      readonly values: Readonly<Record<string, string | number | Message>>;
      /** Shown in lower case, as a label inside another text ("Отменено: удалено страниц: 2"). */
      readonly lower?: boolean;
      /** Shown with a capital first letter, as a sentence of its own ("Так здесь нельзя. На странице…"). */
      readonly capital?: boolean;
    };

/** A message with values for the placeholders of its text. */
export const message = (text: string, values: Readonly<Record<string, string | number | Message>>): Message => ({
  text,
  values,
});

/** The message, shown in lower case. */
export const lowerCase = (said: Message): Message =>
  typeof said === "string" ? { text: said, values: {}, lower: true } : { ...said, lower: true };

/** The message as a sentence of its own: its first letter a capital. */
export const sentence = (said: Message): Message =>
  typeof said === "string" ? { text: said, values: {}, capital: true } : { ...said, capital: true };

/** `text` with a capital first letter (the backend's messages start in lower case, being parts of a line). */
export const capitalized = (text: string): string => text.charAt(0).toLocaleUpperCase() + text.slice(1);

/** The messages one after another, `separator` between them (a separator of punctuation, not words). */
export function joined(parts: readonly Message[], separator: string): Message {
  const values: Record<string, Message> = {};
  // A plain string here is a text to translate, not a value shown as given.
  parts.forEach((part, i) => (values[`part${i}`] = typeof part === "string" ? message(part, {}) : part));
  return message(parts.map((_, i) => `{part${i}}`).join(separator), values);
}

/** A failure that carries its message, so that whoever keeps it words it when shown. */
export class SaidError extends Error {
  constructor(readonly said: Message) {
    super(typeof said === "string" ? said : said.text);
    this.name = "SaidError";
  }
}

/** What a caught failure says: a SaidError's message, or any other error's own text. */
export function saidBy(thrown: unknown): Message {
  if (thrown instanceof SaidError) return thrown.said;
  return thrown instanceof Error ? thrown.message : String(thrown);
}

/** The message in the language of `t`. */
export function say(said: Message, t: Translate): string {
  if (typeof said === "string") return t(said);
  const values: Record<string, string | number> = {};
  for (const [name, value] of Object.entries(said.values))
    values[name] = typeof value === "object" ? say(value, t) : value;
  const shown = fill(t(said.text), values);
  if (said.lower) return shown.toLowerCase();
  return said.capital ? capitalized(shown) : shown;
}
