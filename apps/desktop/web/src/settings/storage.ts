// The page's local storage, never throwing: storage can be missing or refuse
// (quota, privacy settings), and a setting must never stop the page. A failed
// read counts as absent, a failed write is dropped.

function storage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

/** The stored text of `key`, or null when absent or unreadable. */
export function readStored(key: string): string | null {
  try {
    return storage()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

/** Stores `value` under `key`; a refused write is dropped. */
export function writeStored(key: string, value: string): void {
  try {
    storage()?.setItem(key, value);
  } catch {
    // Dropped on purpose: the setting simply is not remembered.
  }
}

/** Removes `key`; a refused removal is dropped. */
export function removeStored(key: string): void {
  try {
    storage()?.removeItem(key);
  } catch {
    // Dropped on purpose, as for writes.
  }
}
