// The page's root component: the desktop shell.
import { DesktopShell } from "../desktop/DesktopShell";

export function App() {
  return <DesktopShell />;
}
