// The search answers one document has given, kept so that the same query
// with the same options is answered again without asking the backend. Any
// command that may change the document's text drops them all, both when it
// goes out and when it is answered, and an answer asked for before such a
// command is not kept.
import type { SearchHit, SearchOptions } from "./wire";

/** How many different searches one document keeps (the oldest is dropped first). */
export const KEPT_SEARCHES = 32;

export class SearchAnswers {
  readonly #answers = new Map<string, readonly SearchHit[]>();
  #generation = 0;

  static key(query: string, options: SearchOptions, limit: number): string {
    return [query, options.matchCase ? 1 : 0, options.wholeWord ? 1 : 0, limit].join("\u0000");
  }

  /** Counts the document's changes: an answer is kept only for the generation it was asked in. */
  get generation(): number {
    return this.#generation;
  }

  get(key: string): readonly SearchHit[] | undefined {
    const hits = this.#answers.get(key);
    if (hits) {
      // The most recently used answers are the last to go.
      this.#answers.delete(key);
      this.#answers.set(key, hits);
    }
    return hits;
  }

  /** Keeps `hits` when nothing changed the document since `asked` (a generation). */
  keep(key: string, asked: number, hits: readonly SearchHit[]): void {
    if (asked !== this.#generation) return;
    this.#answers.delete(key);
    this.#answers.set(key, hits);
    if (this.#answers.size > KEPT_SEARCHES) this.#answers.delete(this.#answers.keys().next().value as string);
  }

  /** The document's text may have changed: every answer goes. */
  forget(): void {
    this.#generation += 1;
    this.#answers.clear();
  }
}
