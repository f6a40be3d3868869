// A file's size as people read it: bytes for a few, kilobytes below a
// megabyte, megabytes with one decimal above, so a small file never shows
// as "0.0 MB". Translated when shown, like every message.
import { message, type Message } from "./message";

const KIB = 1024;
const MIB = 1048576;

export function fileSize(bytes: number): Message {
  const whole = Math.max(0, Math.round(bytes));
  if (whole < KIB) return message("{n} байт", { n: whole });
  // 1023.6 KB rounds up to a megabyte, not to "1024 KB".
  if (whole < MIB - KIB / 2) return message("{n} КБ", { n: Math.max(1, Math.round(whole / KIB)) });
  return message("{size} МБ", { size: (whole / MIB).toFixed(1) });
}
