// The items of a row of command buttons for OverflowRow: the commands of the
// table shown now, in their order, with the separators and hints between them.
import { useContext, type ReactNode } from "react";
import { useTab } from "../workspace/useWorkspace";
import { CommandButton, type CommandButtonProps } from "./CommandButton";
import { isShown } from "./commands";
import type { RowItem } from "./OverflowRow";
import { FrameServicesContext } from "./useCommand";

export type RowEntry = (CommandButtonProps & { keep?: boolean }) | "sep" | { key: string; hint: ReactNode };

export function useCommandRow(entries: readonly RowEntry[]): RowItem[] {
  const services = useContext(FrameServicesContext);
  // One text, so the row renders again only when what is shown changes.
  const shownIds = useTab((s) =>
    entries
      .flatMap((entry) =>
        typeof entry === "object" && "id" in entry && isShown(entry.id, s, services) ? [entry.id] : [],
      )
      .join(" "),
  );
  const shown = new Set(shownIds.split(" "));
  return entries.flatMap((entry, i): RowItem[] => {
    if (entry === "sep") return [{ key: `sep-${i}`, kind: "sep", node: <span className="sep" /> }];
    if ("hint" in entry) return [{ key: entry.key, kind: "hint", node: entry.hint }];
    const { keep, ...button } = entry;
    return shown.has(entry.id) ? [{ key: entry.id, keep, node: <CommandButton {...button} /> }] : [];
  });
}
