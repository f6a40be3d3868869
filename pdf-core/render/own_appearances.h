// Drawing a page of a form without the engine's form layer. The engine
// builds its whole form before it draws a single field (FPDF_FFLDraw or any
// other use of the form handle), looking up every field by name among its
// siblings: tens of seconds for a form of tens of thousands of fields, all
// under the engine lock. While that form is not built, a page without
// widgets is drawn without the form layer, and a page of a large form whose
// annotations all carry their own appearance streams is drawn from those
// streams, which shows the same picture: the form layer draws a field from
// its appearance stream unless it has none.
#pragma once

#include <cstdint>

#include "document/owned_document.h"
#include "render/timed_drawing.h"

namespace tavorin::pdf {

// Estimated widgets (page count times the widgets of the page drawn) from
// which the form is drawn from appearance streams until it is built; a form
// of this size takes the engine about a second to build.
inline constexpr std::uint64_t kLargeFormWidgets = 4000;

// Draws page `index` (open as `page`) with its annotations into `bitmap`
// without the form layer, when its document has a form the engine has not
// built and the page holds no pop-up and either
// - no widget: the form layer would draw nothing there; or
// - widgets, and the form is estimated at kLargeFormWidgets or more, and
//   the page is unchanged in memory with every annotation but links carrying
//   an appearance stream, or getting one from the engine as the form asks
//   readers to draw its fields: they are drawn from those streams.
// Answers false, having drawn nothing, in every other case: the caller
// draws with the form layer. A page without widgets is drawn by `deadline`
// (see timed_drawing.h); `stopped` is set when it was not drawn by then. Changes nothing in the document but
// the appearances the engine makes for widgets without (which drawing with the form layer makes too). Call
// with the PDFium lock held.
bool draw_without_form_layer(const LoadedDocument& document, std::uint32_t index, FPDF_PAGE page,
                             FPDF_BITMAP bitmap, const PagePlacement& at, int flags,
                             DrawDeadline deadline = std::nullopt, bool* stopped = nullptr);

}  // namespace tavorin::pdf
