// The page's root component: the desktop shell, or, under automation with
// "#view-harness" in the address, the page view's test stage.
import { DesktopShell } from "../desktop/DesktopShell";
import { ViewHarness, viewHarnessWanted } from "./ViewHarness";

export function App() {
  if (viewHarnessWanted()) return <ViewHarness />;
  return <DesktopShell />;
}
