// What the page's probe recorded in a stretch of time, as one line: each
// span's name, how many times it ran, its ms in all and the sizes it noted.

/** "name x3 12.5 [6000000], other 0.8" for the spans given. */
export function spanSummary(spans) {
  const by = new Map();
  for (const s of spans) {
    const entry = by.get(s.name) ?? { n: 0, ms: 0, size: 0 };
    entry.n += 1;
    entry.ms += s.end - s.start;
    entry.size += s.size ?? 0;
    by.set(s.name, entry);
  }
  return [...by]
    .map(([name, e]) => `${name}${e.n > 1 ? ` x${e.n}` : ""}${e.ms >= 0.5 ? ` ${e.ms.toFixed(1)}` : ""}${e.size ? ` [${e.size}]` : ""}`)
    .join(", ");
}
