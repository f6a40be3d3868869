// The command table in the frame's components: the tab provides the tools
// commands run with; a button reads whether its command is shown, enabled
// and on, and runs it.
import { createContext, useContext } from "react";
import { useT } from "../i18n";
import { useTab, useWorkspace } from "../workspace/useWorkspace";
import {
  commandLabel,
  commandTitle,
  isActive,
  isEnabled,
  isShown,
  runCommand,
  type CommandId,
  type CommandTools,
  type FrameServices,
} from "./commands";

export const FrameServicesContext = createContext<FrameServices>({});

/** The tools a command of this tab runs with. */
export function useCommandTools(): CommandTools {
  return { ws: useWorkspace(), t: useT(), services: useContext(FrameServicesContext) };
}

export type CommandView = {
  shown: boolean;
  enabled: boolean;
  active: boolean;
  label: string;
  title: string;
  run: () => void;
};

export function useCommand(id: CommandId): CommandView {
  const tools = useCommandTools();
  const shown = useTab((s) => isShown(id, s, tools.services));
  const enabled = useTab((s) => isEnabled(id, s));
  const active = useTab((s) => isActive(id, s));
  // The undo tooltip names the step and saving the number of files.
  const title = useTab((s) => commandTitle(id, tools.t, s));
  const label = useTab((s) => commandLabel(id, tools.t, s));
  return { shown, enabled, active, label, title, run: () => void runCommand(tools, id) };
}
