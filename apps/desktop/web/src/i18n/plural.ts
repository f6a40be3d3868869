// Russian nouns after a number take one of three forms: 1, 21, 101 файл;
// 2–4, 22–24 файла; 0, 5–20, 25–30 and the teens 11–14 файлов. A fraction
// takes the "few" form (1,5 файла).

/** The Russian form that agrees with the count `n`. */
export function plural<T>(n: number, one: T, few: T, many: T): T {
  if (!Number.isFinite(n)) return many;
  const count = Math.abs(n);
  if (!Number.isInteger(count)) return few;
  const lastTwo = count % 100;
  const last = count % 10;
  if (lastTwo >= 11 && lastTwo <= 14) return many;
  if (last === 1) return one;
  if (last >= 2 && last <= 4) return few;
  return many;
}
