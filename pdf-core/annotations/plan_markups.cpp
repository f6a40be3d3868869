/*
 * Defines apply_markups, which returns success at once without changing the document.
 */
#include "annotations/plan_markups.h"

namespace tavorin::pdf {

std::expected<void, CoreError> apply_markups(const PdfiumLock&, LoadedDocument&, std::span<const Markup>) {
  return {};
}

}  // namespace tavorin::pdf
