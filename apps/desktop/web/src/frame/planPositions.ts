// A document page's place in the plan: outline entries, form fields and
// links name a page of one document, and the plan may hold pages of several.
import type { PlanPage } from "../workspace/model";

/** The first plan position showing page `pageIndex` of document `source`, or -1. */
export function planPositionOf(pages: readonly PlanPage[], source: number, pageIndex: number): number {
  return pages.findIndex((page) => page.source === source && page.pageIndex === pageIndex);
}
