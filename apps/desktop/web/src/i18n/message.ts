// A text kept for later showing (the status line): the Russian text the
// dictionary is keyed by, with the values of its placeholders, translated
// each time it is shown, so a change of the interface language reaches texts
// said before it. A value that is itself a message is translated too; plain
// values (names, numbers) are shown as given.
import { fill, type Translate } from "./translator";

export type Message =
  string | { readonly text: string; readonly values: Readonly<Record<string, string | number | Message>> };

/** A message with values for the placeholders of its text. */
export const message = (text: string, values: Readonly<Record<string, string | number | Message>>): Message => ({
  text,
  values,
});

/** The message in the language of `t`. */
export function say(said: Message, t: Translate): string {
  if (typeof said === "string") return t(said);
  const values: Record<string, string | number> = {};
  for (const [name, value] of Object.entries(said.values))
    values[name] = typeof value === "object" ? say(value, t) : value;
  return fill(t(said.text), values);
}
