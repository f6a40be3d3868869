/*
 * Produces the PDF content stream for the normal appearance of highlight, underline, strikeout,
 * squiggly, square and note annotations. `annotation_appearance` optionally selects the "GS"
 * graphics state, then writes a `cm` matrix taken from the ShownFrame. It then draws inside an
 * upright rectangle from (0, 0) to the shown width and height. The small helpers each return a
 * text fragment that is appended to the result: a colour operator, a straight line, a zigzag path
 * or a note icon.
 */
#include "annotations/annotation_appearance.h"

#include <algorithm>
#include <fmt/format.h>

namespace tavorin::pdf {

namespace {

// Scales each 0–255 channel to 0–1 with three decimals and appends the operator; "rg" sets the
// fill colour and "RG" the stroke colour. For example, a channel of 255 is written as 1.000.
std::string rgb(RgbColor color, const char* op) {
  return fmt::format("{:.3f} {:.3f} {:.3f} {}\n", color.red / 255.0, color.green / 255.0, color.blue / 255.0,
                     op);
}

// A horizontal line across the rectangle at height y.
std::string line_at(const PdfRect& r, float y, float width) {
  return fmt::format("{:.2f} w\n{:.2f} {:.2f} m {:.2f} {:.2f} l S\n", width, r.left, y, r.right, y);
}

// The baseline sits one amplitude above the bottom, so the zigzag's troughs at base − amplitude
// touch the rectangle's bottom edge. The step is twice the amplitude, at least 1, and the line
// width is half the amplitude, at least 0.5.
std::string squiggle(const PdfRect& r, float amplitude) {
  const float step = std::max(amplitude * 2.0f, 1.0f);
  const float base = r.bottom + amplitude;
  std::string path = fmt::format("{:.2f} w\n{:.2f} {:.2f} m", std::max(amplitude * 0.5f, 0.5f), r.left, base);
  bool up = true;
  // The loop runs up to one step past the right edge, and the last x is clamped to it, so the
  // zigzag always reaches the right edge. With amplitude 1 on a 0..5 rectangle, x takes the values
  // 2, 4 and 6→5, giving alternating peaks and a trough.
  for (float x = r.left + step; x < r.right + step; x += step, up = !up) {
    path += fmt::format(" {:.2f} {:.2f} l", std::min(x, r.right), up ? base + amplitude : base - amplitude);
  }
  return path + " S\n";
}

// A sheet with a folded corner and three lines, as notes are usually shown.
std::string note_icon(const PdfRect& r, RgbColor color) {
  // Insets the icon by 1.5 on every side. The fold cut off the top-right corner is 30% of the
  // inset width.
  const float l = r.left + 1.5f, b = r.bottom + 1.5f, rt = r.right - 1.5f, t = r.top - 1.5f;
  const float fold = (rt - l) * 0.3f;
  std::string out = rgb(color, "rg") + "0 0 0 RG\n0.8 w\n";
  // Outlines the sheet from the lower-left, up the left side, along the top to the fold,
  // diagonally down to the right edge, then down. `h` closes the path, and `B` fills it with the
  // colour and strokes it in black.
  out += fmt::format("{:.2f} {:.2f} m {:.2f} {:.2f} l {:.2f} {:.2f} l {:.2f} {:.2f} l {:.2f} {:.2f} l h B\n",
                     l, b, l, t, rt - fold, t, rt, t - fold, rt, b);
  for (int i = 1; i <= 3; ++i) {
    // Places three ruled lines at 25%, 50% and 75% of the height down from the top, each inset 2.5
    // from the sides.
    const float y = t - (t - b) * 0.25f * static_cast<float>(i);
    out += fmt::format("{:.2f} {:.2f} m {:.2f} {:.2f} l S\n", l + 2.5f, y, rt - 2.5f, y);
  }
  return out;
}

}  // namespace

std::string annotation_appearance(AnnotationKind kind, const ShownFrame& shown, RgbColor color,
                                  bool translucent) {
  // Drawn upright in the displayed rectangle's own frame, which the matrix
  // carries onto the page.
  const PdfRect r{0, 0, shown.width, shown.height};
  const float height = shown.height;
  // The gs operator comes first, so every fill and stroke that follows is painted with that
  // state's opacity.
  std::string out = translucent ? "/GS gs\n" : "";
  // The four direction components are written unrounded. Only the translation is rounded to two
  // decimals.
  out +=
      fmt::format("{} {} {} {} {:.2f} {:.2f} cm\n", shown.ux, shown.uy, shown.vx, shown.vy, shown.x, shown.y);
  switch (kind) {
    case AnnotationKind::Highlight:
      // A highlight fills the whole rectangle.
      out += rgb(color, "rg") +
             fmt::format("{:.2f} {:.2f} {:.2f} {:.2f} re f\n", r.left, r.bottom, r.right - r.left, height);
      break;
    case AnnotationKind::Underline: {
      // The line width is 7% of the height, at least 0.5. The line is centred half its width above
      // the bottom, so its lower edge lies on the bottom edge. For example, a height of 10 gives
      // width 0.7 at y 0.35.
      const float width = std::max(height * 0.07f, 0.5f);
      out += rgb(color, "RG") + line_at(r, r.bottom + width * 0.5f, width);
      break;
    }
    case AnnotationKind::Strikeout:
      out += rgb(color, "RG") + line_at(r, r.bottom + height * 0.5f, std::max(height * 0.07f, 0.5f));
      break;
    case AnnotationKind::Squiggly:
      // The amplitude is 6% of the height, kept between 0.5 and 2. For example, a height of 20
      // gives 1.2.
      out += rgb(color, "RG") + squiggle(r, std::clamp(height * 0.06f, 0.5f, 2.0f));
      break;
    case AnnotationKind::Square:
      // The square is filled and stroked in the same colour. It is inset 0.5 so that its 1 pt
      // stroke stays inside the rectangle, and its sizes are clamped at 0 for rectangles under 1
      // pt.
      out += rgb(color, "rg") + rgb(color, "RG") +
             fmt::format("1 w\n{:.2f} {:.2f} {:.2f} {:.2f} re B\n", r.left + 0.5f, r.bottom + 0.5f,
                         std::max(r.right - r.left - 1.0f, 0.0f), std::max(height - 1.0f, 0.0f));
      break;
    case AnnotationKind::Note: out += note_icon(r, color); break;
  }
  return out;
}

}  // namespace tavorin::pdf
