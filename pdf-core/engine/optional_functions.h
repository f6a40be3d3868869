// Engine functions the program uses when the loaded library exports them and
// does without otherwise. The table of engine/entry_points holds what every
// library must have (one lacking any is refused whole); a function looked up
// here may be missing, and its caller has a way without it.
#pragma once

#include "engine/pdfium_engine.h"

namespace tavorin::pdf {

// The function `name` of the library `api` was bound from, or null when that
// library does not export it.
void* optional_engine_function(const PdfiumApi& api, const char* name);

}  // namespace tavorin::pdf
