// A button of the header or the toolbar that runs one command of the
// table: its icon and label, its tooltip with the keys, disabled and shown
// as on by the command's own rules.
import type { ReactNode } from "react";
import { Icon } from "../kit";
import { command, type CommandId } from "./commands";
import { useCommand } from "./useCommand";

export type CommandButtonProps = {
  id: CommandId;
  /** "icon": the icon alone, named by the label; "text": the icon and the label. */
  variant?: "text" | "icon";
  iconSize?: number;
  className?: string;
  /** A mode tab (aria-selected) or a tool that stays on (aria-pressed). */
  kind?: "tab" | "toggle";
  /** Shown in place of the icon. */
  glyph?: ReactNode;
  children?: ReactNode;
};

export function CommandButton({
  id,
  variant = "text",
  iconSize,
  className,
  kind,
  glyph,
  children,
}: CommandButtonProps) {
  const c = useCommand(id);
  if (!c.shown) return null;
  const icon = command(id).icon;
  const classes = [className, variant === "icon" ? "icon" : null, c.active ? "active" : null].filter(Boolean);
  return (
    <button
      type="button"
      role={kind === "tab" ? "tab" : undefined}
      aria-selected={kind === "tab" ? c.active : undefined}
      aria-pressed={kind === "toggle" ? c.active : undefined}
      aria-label={variant === "icon" ? c.label : undefined}
      className={classes.length > 0 ? classes.join(" ") : undefined}
      title={c.title}
      data-command={id}
      disabled={!c.enabled}
      onClick={c.run}
    >
      {glyph ?? (icon && <Icon name={icon} size={iconSize} />)}
      {variant === "text" && c.label}
      {children}
    </button>
  );
}
