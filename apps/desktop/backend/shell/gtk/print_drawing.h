// Printing a prepared file by drawing its chosen pages with the engine, for
// a printer that does not take PDF, or into a PostScript file. Each page is
// drawn off the window's thread, in bands into one picture sized by
// core/print_raster.h, while the window goes on serving the page; the
// document and the pictures are let go when the job ends, and the memory is
// handed back to the system.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/open_file.h"
#include "gtk/print_request.h"

namespace tavorin::shell {

// The prepared file opened for printing, and the pages chosen of it, from
// 0, in printing order (never empty).
struct ChosenPages {
  std::unique_ptr<pdf::OwnedDocument> document;
  pdf::DocumentSummary summary;
  std::vector<std::uint32_t> pages;
};

// Prints the chosen pages on `settings`' printer, or, with `export_to`,
// writes them drawn as a PDF there (GTK offers no print-to-file printer
// without its dialog). `settings` must ask for every page it is given.
// Answers the request once the job has started (true) or failed; the file
// is removed when the job ends.
void print_drawn(const RequestPtr& request, ChosenPages chosen, GtkPrintSettings* settings,
                 GtkPageSetup* page_setup, const std::optional<std::string>& export_to = std::nullopt);

// Writes the chosen pages as PostScript into `output`, each drawn at the
// resolution of `settings` and fitted to `page_setup`'s paper (turned for a
// page wider than tall), through a temporary file beside it that replaces
// it only when complete. Answers the request true once writing has begun;
// the prepared file is removed when it ends.
void print_postscript(const RequestPtr& request, ChosenPages chosen, GtkPrintSettings* settings,
                      GtkPageSetup* page_setup, const std::string& output);

}  // namespace tavorin::shell
