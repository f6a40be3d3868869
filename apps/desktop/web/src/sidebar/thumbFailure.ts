// A small page that could not be drawn: the renderer's remembered error for a
// key, followed as it changes, and the reason in the interface's language.
import { useLayoutEffect, useState } from "react";
import { PdfEngineError } from "../engine/errors";
import { backendMessage, say, type Translate } from "../i18n";
import type { ThumbnailRenderer } from "./thumbnails";

/** Why the page of `key` could not be drawn, or undefined while it has not failed. */
export function useThumbFailure(renderer: ThumbnailRenderer, key: string): unknown {
  const [failure, setFailure] = useState<{ key: string; error: unknown } | null>(null);
  useLayoutEffect(() => {
    const known = renderer.failure(key);
    setFailure(known === undefined ? null : { key, error: known });
    return renderer.subscribeFailures((failed, error) => {
      if (failed === key) setFailure({ key, error });
    });
  }, [renderer, key]);
  // A row given another page shows nothing of the last one's failure, even for one frame.
  return failure?.key === key ? failure.error : undefined;
}

/** The reason a page could not be drawn: the engine's message translated, else the error's text. */
export function failureReason(error: unknown, t: Translate): string {
  if (error instanceof PdfEngineError) return say(backendMessage(error.message), t);
  return error instanceof Error ? error.message : String(error);
}
