// A message from the backend as a Message: the backend words its failures in
// Russian with values inside (a file name, a reason); matched against the
// backend's known shapes, the shape is translated and the values filled in,
// a reason being translated in its turn. Any other text is kept whole, to be
// translated when the dictionary knows it.
import { BACKEND_SHAPES_EN } from "./backendTexts";
import { message, type Message } from "./message";

// Placeholders whose value is a text of the backend's own, translated too.
const WORDED = new Set(["reason", "detail"]);

const escaped = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

const SHAPES = Object.keys(BACKEND_SHAPES_EN).map((shape) => {
  const names: string[] = [];
  const pattern = shape
    .split(/(\{[A-Za-z0-9_]+\})/)
    .map((part) => {
      const name = /^\{([A-Za-z0-9_]+)\}$/.exec(part)?.[1];
      if (!name) return escaped(part);
      names.push(name);
      // A name is taken as short as it can be; a reason runs to the end.
      return WORDED.has(name) ? "(.+)" : "(.+?)";
    })
    .join("");
  return { shape, names, pattern: new RegExp(`^${pattern}$`, "s") };
});

/** The backend's `text` as a message shown in the interface's language. */
export function backendMessage(text: string): Message {
  for (const { shape, names, pattern } of SHAPES) {
    const found = pattern.exec(text);
    if (!found) continue;
    const values: Record<string, string | Message> = {};
    names.forEach((name, i) => {
      const value = found[i + 1];
      values[name] = WORDED.has(name) ? backendMessage(value) : value;
    });
    return message(shape, values);
  }
  // An object, not a plain string: placed among another message's values it is still translated.
  return message(text, {});
}
