// The update check on demand, from its key anywhere in the window.
import { useEffect, useRef } from "react";
import { isUpdateCheckKey } from "./updateKey";

export function useUpdateCheckKey(checkNow: (() => void) | null): void {
  const check = useRef(checkNow);
  check.current = checkNow;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!isUpdateCheckKey(event) || !check.current) return;
      event.preventDefault();
      check.current();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}
