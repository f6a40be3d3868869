// Settings, their dialogs, key matching and recent documents.
export { readStored, writeStored, removeStored } from "./storage";
export {
  SETTINGS,
  loadSetting,
  storeSetting,
  SIDEBAR_WIDTH_MIN,
  SIDEBAR_WIDTH_MAX,
  SIDEBAR_WIDTH_DEFAULT,
  type SettingName,
  type SettingValue,
  type SidebarMode,
  type PageLayout,
  type DropAnswer,
} from "./settingsIndex";
export {
  THEMES,
  DENSITIES,
  DEFAULT_THEME,
  DEFAULT_DENSITY,
  parseTheme,
  parseDensity,
  applyTheme,
  applyDensity,
  type Theme,
  type Density,
} from "./theme";
export {
  isRememberOn,
  setRemember,
  recentList,
  addRecent,
  removeRecent,
  savePlace,
  placeFor,
  placeKey,
  recentIdentity,
  RECENT_LIMIT,
  type RecentEntry,
  type NewRecentEntry,
} from "./recent";
export { keyIs, keyMatches, modifierHeld, modifierLabel, shortcutText, isMacLike } from "./keys";
export { formatPdfDate } from "./pdfDate";
export { pointsToMm, mebibytes } from "./properties";
export { DOWNLOAD_PAGE, addressWithoutScheme } from "./downloadPage";
export { SettingsDialog, type SettingsDialogProps } from "./SettingsDialog";
export { ShortcutsDialog, type ShortcutGroup } from "./ShortcutsDialog";
export { PropertiesDialog, type PropertiesDialogProps } from "./PropertiesDialog";
