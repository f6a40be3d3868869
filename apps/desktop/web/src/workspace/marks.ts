// The mark clipboard of a tab: a copied cover or stamp, kept apart from the
// system clipboard and pasted onto the current page.
import type { PlacedMarkup, PlacedStamp } from "./model";

export type CopiedMark = { kind: "markup"; item: PlacedMarkup } | { kind: "stamp"; item: PlacedStamp };
