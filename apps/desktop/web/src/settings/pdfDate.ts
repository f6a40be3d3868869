// PDF dates ("D:YYYYMMDDHHmmSS+03'00'") as the properties dialog shows them.

const PDF_DATE = /^D:(\d{4})(\d{2})?(\d{2})?(\d{2})?(\d{2})?/;

/**
 * "D:20240305143000+03'00'" reads "05.03.2024, 14:30"; without month or day
 * only the year is shown; seconds and the time zone are left out; text that
 * is no PDF date is shown as it is (trimmed).
 */
export function formatPdfDate(text: string): string {
  const trimmed = text.trim();
  const match = PDF_DATE.exec(trimmed);
  if (!match) return trimmed;
  const [, year, month, day, hour, minute] = match;
  if (month === undefined || day === undefined) return year;
  const date = `${day}.${month}.${year}`;
  return hour !== undefined && minute !== undefined ? `${date}, ${hour}:${minute}` : date;
}
