// The page's own grouping and hit test, bundled for the benchmark to run in
// the window's web engine.
import { groupObjects } from "../../apps/desktop/web/src/edit/grouping";
import { hitTest } from "../../apps/desktop/web/src/edit/layerGeometry";

(globalThis as unknown as { __editBench: unknown }).__editBench = { groupObjects, hitTest };
