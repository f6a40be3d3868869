// Which link addresses the page opens, and what a link's tooltip says.
import type { LinkTarget } from "../engine/wire";
import { fill, type Translate } from "../i18n";

export const LINK_SCHEMES: readonly string[] = ["http:", "https:", "mailto:"];

/** The trimmed address when it is absolute and its scheme is http, https or mailto; otherwise null. */
export function safeLinkUrl(text: string | null | undefined): string | null {
  const trimmed = (text ?? "").trim();
  if (trimmed === "") return null;
  let url: URL;
  try {
    url = new URL(trimmed);
  } catch {
    return null;
  }
  return LINK_SCHEMES.includes(url.protocol.toLowerCase()) ? trimmed : null;
}

/** The tooltip of a link: its address, or "Страница n" (counted from 1) for a page of the document. */
export function linkTitle(target: LinkTarget, t: Translate = (text) => text): string {
  return target.kind === "uri" ? target.uri : fill(t("Страница {n}"), { n: target.page + 1 });
}
