#include "render/timed_drawing.h"

#include "engine/optional_functions.h"

namespace tavorin::pdf {

namespace {

// What fpdf_progressive.h declares: the pause check the engine asks between
// steps, and FPDF_RENDER_TOBECONTINUED.
struct IFSDK_PAUSE {
  int version;  // 1
  FPDF_BOOL (*NeedToPauseNow)(IFSDK_PAUSE* self);
  void* user;
};
constexpr int kRenderToBeContinued = 1;

// The progressive drawing functions of the loaded engine; all null when it
// lacks any of them.
struct ProgressiveDrawing {
  int (*start)(FPDF_BITMAP, FPDF_PAGE, int, int, int, int, int, int, IFSDK_PAUSE*) = nullptr;
  void (*close)(FPDF_PAGE) = nullptr;

  static ProgressiveDrawing of(const PdfiumApi& api) {
    ProgressiveDrawing found;
    found.start =
        reinterpret_cast<decltype(start)>(optional_engine_function(api, "FPDF_RenderPageBitmap_Start"));
    found.close = reinterpret_cast<decltype(close)>(optional_engine_function(api, "FPDF_RenderPage_Close"));
    if (!found.start || !found.close) return {};
    return found;
  }
};

// Looked up once per bound engine (the process binds one). Called with the
// PDFium lock held, which guards these too.
const ProgressiveDrawing& progressive_drawing(const PdfiumApi& api) {
  static const PdfiumApi* looked_up_for = nullptr;
  static ProgressiveDrawing found;
  if (looked_up_for != &api) {
    found = ProgressiveDrawing::of(api);
    looked_up_for = &api;
  }
  return found;
}

struct DeadlinePause : IFSDK_PAUSE {
  DrawClock::time_point deadline;

  explicit DeadlinePause(DrawClock::time_point when) : IFSDK_PAUSE{1, &passed, nullptr}, deadline(when) {}

  static FPDF_BOOL passed(IFSDK_PAUSE* self) {
    return DrawClock::now() >= static_cast<DeadlinePause*>(self)->deadline ? 1 : 0;
  }
};

}  // namespace

bool draw_page_by(const PdfiumApi& api, FPDF_BITMAP bitmap, FPDF_PAGE page, const PagePlacement& at,
                  int flags, DrawDeadline deadline) {
  const ProgressiveDrawing& progressive = progressive_drawing(api);
  if (!deadline || !progressive.start) {
    api.FPDF_RenderPageBitmap(bitmap, page, at.x, at.y, at.width, at.height, 0, flags);
    return true;
  }
  DeadlinePause pause(*deadline);
  const int status = progressive.start(bitmap, page, at.x, at.y, at.width, at.height, 0, flags, &pause);
  // The engine pauses only once the deadline has passed, so a pause ends the
  // drawing: continuing would only draw on past it. A pause inside a form
  // XObject can end the drawing as if done, so a deadline that has passed
  // counts as not drawn whatever the status. A drawing the engine calls
  // failed has drawn what it could, as the one-call drawing would.
  const bool past = DeadlinePause::passed(&pause) != 0;
  progressive.close(page);
  return status != kRenderToBeContinued && !past;
}

}  // namespace tavorin::pdf
