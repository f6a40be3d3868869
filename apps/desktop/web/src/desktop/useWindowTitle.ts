// The window's title follows the active tab's.
import { useCallback, useRef } from "react";
import { getCurrentWindow } from "../bridge";

/** The function that sets the window's title; a title already shown is not set again. */
export function useWindowTitle(): (title: string) => void {
  // The window opens titled with the product name.
  const shownTitle = useRef("TavorinPDF");
  return useCallback((title: string) => {
    if (title === shownTitle.current) return;
    shownTitle.current = title;
    getCurrentWindow()
      .setTitle(title)
      .catch(() => undefined);
  }, []);
}
