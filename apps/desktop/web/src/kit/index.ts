// The page's own controls, used by every folder above: the icon set, the
// context menu and its placement, a dialog's shade and head.
export { Icon } from "./Icon";
export { ICONS, type IconName } from "./icons";
export { ContextMenu, type ContextMenuItem, type ContextMenuEntry, type ContextMenuProps } from "./ContextMenu";
export { DialogOverlay } from "./DialogOverlay";
export { DialogHead } from "./DialogHead";
export { nextFocus, placeMenu } from "./menuPlacement";
