// Recent documents and the page last read in each, kept in local storage
// only while the user lets the page remember them.
import { readStored, writeStored } from "./storage";

export const REMEMBER_KEY = "tavorin.remember";
export const RECENT_KEY = "tavorin.recent";
export const PLACE_KEY = "tavorin.place";

/** How many recent documents are kept. */
export const RECENT_LIMIT = 8;

export interface RecentEntry {
  /** The name shown for the document. */
  label: string;
  byteLen: number;
  /** The file path; absent for documents not opened from a path. */
  path?: string;
  /** When it was added, milliseconds since 1970. */
  at: number;
}

export type NewRecentEntry = Omit<RecentEntry, "at">;

/** An entry's identity: its path when it has one, else its name and size. */
export function recentIdentity(entry: Pick<RecentEntry, "label" | "byteLen" | "path">): string {
  return typeof entry.path === "string" ? entry.path : placeKey(entry.label, entry.byteLen);
}

/** The key a document's last page is kept under. */
export function placeKey(label: string, byteLen: number): string {
  return `${label}:${byteLen}`;
}

function parseJson(raw: string | null): unknown {
  if (raw === null) return null;
  try {
    return JSON.parse(raw);
  } catch {
    return null;
  }
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** The stored list as entries: anything but a list reads as empty; malformed items are skipped. */
export function parseRecent(raw: string | null): RecentEntry[] {
  const value = parseJson(raw);
  if (!Array.isArray(value)) return [];
  const entries: RecentEntry[] = [];
  for (const item of value) {
    if (!isPlainObject(item) || typeof item.label !== "string" || typeof item.byteLen !== "number") continue;
    const entry: RecentEntry = {
      label: item.label,
      byteLen: item.byteLen,
      at: typeof item.at === "number" ? item.at : 0,
    };
    if (typeof item.path === "string") entry.path = item.path;
    entries.push(entry);
  }
  return entries;
}

/** The stored places: anything but a plain object reads as empty. */
export function parsePlaces(raw: string | null): Record<string, unknown> {
  const value = parseJson(raw);
  return isPlainObject(value) ? value : {};
}

export function isRememberOn(): boolean {
  return readStored(REMEMBER_KEY) !== "нет";
}

/** Turning remembering off forgets the list and the places at once. */
export function setRemember(on: boolean): void {
  writeStored(REMEMBER_KEY, on ? "да" : "нет");
  if (!on) {
    writeStored(RECENT_KEY, "[]");
    writeStored(PLACE_KEY, "{}");
  }
}

/** The recent documents, most recent first. */
export function recentList(): RecentEntry[] {
  return parseRecent(readStored(RECENT_KEY));
}

/** Puts a document first (without duplicates), keeping at most eight; nothing while remembering is off. */
export function addRecent(entry: NewRecentEntry, now: number = Date.now()): void {
  if (!isRememberOn()) return;
  const identity = recentIdentity(entry);
  const added: RecentEntry = { ...entry, at: now };
  const rest = recentList().filter((old) => recentIdentity(old) !== identity);
  writeStored(RECENT_KEY, JSON.stringify([added, ...rest].slice(0, RECENT_LIMIT)));
}

/** Forgets every entry of this identity, whether remembering is on or not. */
export function removeRecent(identity: string): void {
  const kept = recentList().filter((entry) => recentIdentity(entry) !== identity);
  writeStored(RECENT_KEY, JSON.stringify(kept));
}

/** Keeps the page of one document; places of documents no longer listed are dropped. */
export function savePlace(key: string, pageIndex: number): void {
  if (!isRememberOn()) return;
  const listed = new Set(recentList().map((entry) => placeKey(entry.label, entry.byteLen)));
  const kept = Object.entries(parsePlaces(readStored(PLACE_KEY))).filter(([name]) => name !== key && listed.has(name));
  kept.push([key, pageIndex]);
  writeStored(PLACE_KEY, JSON.stringify(Object.fromEntries(kept)));
}

/** The page kept for a document, or null. */
export function placeFor(key: string): number | null {
  const places = parsePlaces(readStored(PLACE_KEY));
  const value = Object.hasOwn(places, key) ? places[key] : undefined;
  return typeof value === "number" && value >= 0 ? value : null;
}
