// Fonts read from a path are loaded once and kept for the session, so the
// text panels can check and place text as often as they like without sending
// a whole font file each time.
import type { FontInput } from "../engine/documentHandle";

export type FontLoader = (path: string) => Promise<FontInput>;

export function cachedFontLoader(load: FontLoader): FontLoader {
  const fonts = new Map<string, Promise<FontInput>>();
  return (path) => {
    let font = fonts.get(path);
    if (!font) {
      font = load(path);
      fonts.set(path, font);
      // A failed load is tried again next time.
      font.catch(() => fonts.get(path) === font && fonts.delete(path));
    }
    return font;
  };
}

/**
 * Runs `check` once the input has rested for `delayMs`; an answer that
 * arrives after a later input is dropped.
 */
export function debouncedCheck<I, R>(
  check: (input: I) => Promise<R>,
  onResult: (result: R | null) => void,
  delayMs = 250,
) {
  let timer: ReturnType<typeof setTimeout> | null = null;
  let generation = 0;
  return {
    request(input: I) {
      const mine = ++generation;
      if (timer) clearTimeout(timer);
      timer = setTimeout(() => {
        timer = null;
        check(input).then(
          (result) => mine === generation && onResult(result),
          () => mine === generation && onResult(null),
        );
      }, delayMs);
    },
    cancel() {
      generation++;
      if (timer) clearTimeout(timer);
      timer = null;
    },
  };
}
