// Texts shown as written whatever the interface language: the language names
// in the settings dialog ("Русский", "English"), the product's name and the
// "PDF " before a format version. Every other text the user sees goes through
// the translator, messages of the workspace, of the backend's errors and of
// the batch panel included. The set below is what a t(...) around one of
// these may hold without a dictionary entry.

export const UNTRANSLATED: ReadonlySet<string> = new Set(["Русский", "English", "TavorinPDF", "PDF "]);
