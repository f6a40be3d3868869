import { defineConfig } from "vite";

// The view harness (src/testing/viewHarness/) as one script, for the
// end-to-end tests alone: built apart from the page's bundle by
// scripts/build-view-harness, never compiled into the application. It uses
// the style sheet of the page it replaces, so it brings none.
export default defineConfig({
  esbuild: { jsx: "automatic" },
  define: { "process.env.NODE_ENV": JSON.stringify("production") },
  build: {
    target: "safari16",
    sourcemap: false,
    emptyOutDir: true,
    lib: {
      entry: "src/testing/viewHarness/stage.tsx",
      formats: ["iife"],
      name: "TavorinViewHarness",
      fileName: () => "view-harness.js",
    },
  },
});
