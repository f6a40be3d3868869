// The page's line icons on a 24-unit grid, drawn with strokes only: each
// icon is one or more path outlines.

const circle = (cx: number, cy: number, r: number) =>
  `M${cx - r} ${cy}a${r} ${r} 0 1 0 ${2 * r} 0a${r} ${r} 0 1 0 ${-2 * r} 0`;

const lens = `${circle(10.5, 10.5, 6.5)}M15.3 15.3L20 20`;

export const ICONS = {
  prev: ["M15 5l-7 7 7 7"],
  next: ["M9 5l7 7-7 7"],
  "zoom-in": [lens, "M7.5 10.5h6M10.5 7.5v6"],
  "zoom-out": [lens, "M7.5 10.5h6"],
  fit: ["M4 9V4h5M15 4h5v5M20 15v5h-5M9 20H4v-5"],
  search: [lens],
  settings: [
    circle(12, 12, 3),
    circle(12, 12, 6.5),
    "M12 2.5v3M12 18.5v3M2.5 12h3M18.5 12h3M5.3 5.3l2.1 2.1M16.6 16.6l2.1 2.1M5.3 18.7l2.1-2.1M16.6 7.4l2.1-2.1",
  ],
  "rotate-right": ["M20 12a8 8 0 1 1-2.34-5.66", "M17.66 2.5v3.84h-3.84"],
  "rotate-left": ["M4 12a8 8 0 1 0 2.34-5.66", "M6.34 2.5v3.84h3.84"],
  undo: ["M9 14L4 9l5-5", "M4 9h10.5a5.5 5.5 0 0 1 0 11H11"],
  redo: ["M15 14l5-5-5-5", "M20 9H9.5a5.5 5.5 0 0 0 0 11H13"],
  read: ["M12 6.5C10 5 7 4.5 3 5v13c4-.5 7 0 9 1.5 2-1.5 5-2 9-1.5V5c-4-.5-7 0-9 1.5z", "M12 6.5v13"],
  markup: ["M14.5 4.5l5 5L9 20H4v-5z", "M12.5 6.5l5 5"],
  content: ["M4 6h8M4 10h6M4 14h6M4 18h8", "M17 5v14M15 5h4M15 19h4"],
  pages: ["M8 3h9l3 3v12H8z", "M16 21H5V7"],
  crop: ["M6 2v16h16", "M2 6h16v16"],
  highlight: ["M9.5 14.5l7-7a2.1 2.1 0 0 1 3 3l-7 7z", "M9.5 14.5L7 17v2h3l2.5-2.5", "M3 21h8"],
  underline: ["M7 4v7a5 5 0 0 0 10 0V4", "M5 20h14"],
  strike: [
    "M16.5 7c-.8-1.6-2.4-2.5-4.5-2.5-2.8 0-4.5 1.5-4.5 3.5 0 1.6 1 2.6 2.6 3.3",
    "M14.5 13.5c1.3.7 2 1.6 2 3 0 2-1.8 3.5-4.5 3.5-2.2 0-3.8-.9-4.7-2.4",
    "M4 12h16",
  ],
  squiggly: ["M7 15l5-11 5 11M8.8 11h6.4", "M3 20c1.5-1.5 3-1.5 4.5 0s3 1.5 4.5 0 3-1.5 4.5 0 3 1.5 4.5 0"],
  draw: ["M3 17c3-5 5-7 7-5s-1 6 2 6 4-6 9-9"],
  callout: ["M4 4h16v11H10l-5 5v-5H4z"],
  note: ["M5 4h14v10l-6 6H5z", "M13 20v-6h6"],
  cover: ["M3 7h18v10H3z", "M7 17l6-10M13 17l6-10"],
  text: ["M5 7V4h14v3", "M12 4v16M9 20h6"],
  sign: ["M3 16c2-1 3.5-5 4.5-8.5s2.5 3.5 1.5 7 4-5 5-3-1 3 1 3 3-2 5-2", "M3 20.5h18"],
  form: ["M4 4h16v16H4z", "M7.5 9l1.5 1.5 3-3", "M14 9h3M7.5 15h9"],
  comments: ["M3 4h13v9H8l-4 3v-3H3z", "M19 8h2v9h-1v3l-4-3h-6v-2"],
  done: ["M4 12.5l5 5L20 6.5"],
  save: ["M4 4h12l4 4v12H4z", "M8 4v5h7V4", "M7 20v-6h10v6"],
  print: ["M7 9V3h10v6", "M7 17H4V9h16v8h-3", "M7 14h10v7H7z"],
  open: ["M3 6h6l2 2h10v11H3z"],
  new: ["M6 3h8l5 5v13H6z", "M14 3v5h5", "M12.5 11v7M9 14.5h7"],
  trash: ["M4 7h16M9 7V4h6v3", "M6 7l1 14h10l1-14", "M10 11v6M14 11v6"],
  copy: ["M8 8h12v12H8z", "M16 8V4H4v12h4"],
  keep: ["M3 4h18l-7 8v7l-4 2v-9z"],
  image: ["M3 5h18v14H3z", "M3 16l5-5 4 4 3-3 6 6", circle(16, 9, 1.5)],
  contours: ["M5 19L9 6l6 4 4-5", "M3.5 17.5h3v3h-3zM7.5 4.5h3v3h-3zM13.5 8.5h3v3h-3zM17.5 3.5h3v3h-3z"],
  split: ["M12 3v4M12 10.5v3M12 17v4", "M8 8l-4 4 4 4M4 12h5", "M16 8l4 4-4 4M20 12h-5"],
  batch: ["M12 3l9 5-9 5-9-5z", "M3 12l9 5 9-5", "M3 16l9 5 9-5"],
  palette: [
    "M12 3a9 9 0 1 0 0 18c1.5 0 2-1 2-2 0-1.5-1.5-2-1.5-3.5S13.5 13 15 13h2a4 4 0 0 0 4-4c0-3.3-4-6-9-6z",
    "M7.5 11.5h.01M9.5 7.5h.01M14.5 7.5h.01",
  ],
  sidebar: ["M3 4h18v16H3z", "M9 4v16"],
  close: ["M6 6l12 12M18 6L6 18"],
} as const satisfies Record<string, readonly string[]>;

export type IconName = keyof typeof ICONS;
