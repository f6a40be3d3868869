// Drawing a page into a bitmap with a deadline. The engine draws a page in
// one call that nothing else can interrupt, and every other command waits
// for the engine meanwhile: a page of tens of seconds would hold the whole
// program. With a deadline the page is drawn progressively, the engine
// asking between steps (every hundred or so objects) whether to stop; an
// engine without progressive drawing draws the page in one call as before.
#pragma once

#include <chrono>
#include <optional>

#include "engine/pdfium_engine.h"

namespace tavorin::pdf {

using DrawClock = std::chrono::steady_clock;
// When to give up drawing; none: draw to the end however long it takes.
using DrawDeadline = std::optional<DrawClock::time_point>;

// Where the page image goes in the bitmap, as FPDF_RenderPageBitmap takes it.
struct PagePlacement {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Draws `page` into `bitmap` as FPDF_RenderPageBitmap (bitmap, page, at,
// rotation 0, flags) does, the same pixels. With a deadline, the drawing
// stops at the first step after it has passed: answers false then, the
// bitmap holding part of the page. Call with the PDFium lock held.
bool draw_page_by(const PdfiumApi& api, FPDF_BITMAP bitmap, FPDF_PAGE page, const PagePlacement& at,
                  int flags, DrawDeadline deadline);

}  // namespace tavorin::pdf
