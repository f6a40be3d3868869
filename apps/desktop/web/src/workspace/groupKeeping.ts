// Which of a page's objects changed in a way that may change their groups.
// A group keeps its members while they are only moved, resized or painted;
// a new object, a changed text or kind, or an object hidden or shown again
// lets the page be grouped afresh around it.
import type { PageObjectInfo } from "../engine/wire";

/** A page's object list with the indices hidden on it. */
export type PageObjects = { objects: readonly PageObjectInfo[]; hidden: ReadonlySet<number> };

// A field a brief record lacks is not known, so not a change.
const differs = <T>(a: T | undefined, b: T | undefined) => a !== undefined && b !== undefined && a !== b;

/** The indices of `after` that are new, or whose kind, text, font or visibility differ from `before`. */
export function touchedObjects(before: PageObjects, after: PageObjects): Set<number> {
  const previous = new Map(before.objects.map((o) => [o.index, o]));
  const touched = new Set<number>();
  for (const o of after.objects) {
    const p = previous.get(o.index);
    if (
      !p ||
      p.kind !== o.kind ||
      differs(p.text, o.text) ||
      differs(p.font, o.font) ||
      before.hidden.has(o.index) !== after.hidden.has(o.index)
    )
      touched.add(o.index);
  }
  return touched;
}
