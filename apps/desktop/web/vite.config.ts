import { defineConfig } from "vitest/config";

// The page is served by the window shell from memory under its own origin;
// the build writes index.html and one script and one style sheet, named by
// content hash, into dist/.
export default defineConfig({
  esbuild: { jsx: "automatic" },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "safari16",
    modulePreload: false,
    sourcemap: false,
    assetsInlineLimit: 0,
  },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.{ts,tsx}"],
    setupFiles: ["src/testSetup.ts"],
    // Tests wait for states; these limits only bound a hang, and a shared
    // machine loaded several times over needs far more than the defaults.
    testTimeout: 60_000,
    hookTimeout: 60_000,
  },
});
