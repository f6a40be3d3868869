// English values keyed by the Russian text exactly as written at its place of use.
export const EN: Readonly<Record<string, string>> = {
  "Просмотр": "View",
};
