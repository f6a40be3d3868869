// Printing a prepared file by drawing its pages with the engine, for a
// printer that does not take PDF. Each page is drawn off the window's
// thread, in bands into one picture sized by core/print_raster.h, while the
// window goes on serving the page; the document and the pictures are let
// go when the job ends, and the memory is handed back to the system.
#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "gtk/print_request.h"

namespace tavorin::shell {

// Prints `request`'s file on `settings`' printer, or, with `export_to`,
// writes the drawn pages as a PDF there (GTK offers no print-to-file
// printer without its dialog). Answers the request once the job has
// started (true) or failed; the file is removed when the job ends.
void print_drawn(const RequestPtr& request, GtkPrintSettings* settings, GtkPageSetup* page_setup,
                 const std::optional<std::string>& export_to = std::nullopt);

}  // namespace tavorin::shell
