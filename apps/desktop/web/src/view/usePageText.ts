// A mounted page's text and links, read while the page is readable (its
// text layer shows, or a text-line tool lays its marks along the lines).
import { useEffect, useState } from "react";
import { pageTextAndLinks, type TextAndLinks } from "../engine/textAndLinks";
import type { ViewPage } from "./layout";
import type { PageHandle } from "./pageItemProps";

const NO_TEXT: TextAndLinks = { runs: [], links: [] };

/** The page's text and links while it is readable; answers for an old key or a page gone are dropped. */
export function usePageText(
  handle: PageHandle | null,
  page: ViewPage,
  revision: number,
  readable: boolean,
): TextAndLinks {
  const [text, setText] = useState<TextAndLinks>(NO_TEXT);
  useEffect(() => {
    setText(NO_TEXT);
    if (!readable || !handle) return;
    let live = true;
    // A failed read answers no text and no links; it never rejects.
    void pageTextAndLinks(handle, page.source, page.pageIndex, revision).then((answer) => {
      if (live) setText(answer);
    });
    return () => {
      live = false;
    };
  }, [handle, page.source, page.pageIndex, revision, readable]);
  return text;
}
