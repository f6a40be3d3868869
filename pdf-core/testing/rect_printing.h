// Test failures show a PdfRect as its four edges.
#pragma once

#include <ostream>

#include "geometry/pdf_rect.h"

namespace tavorin::pdf {

// Found by GoogleTest through the rectangle's namespace.
inline void PrintTo(const PdfRect& rect, std::ostream* out) {
  *out << "[" << rect.left << " " << rect.bottom << " " << rect.right << " " << rect.top << "]";
}

}  // namespace tavorin::pdf
