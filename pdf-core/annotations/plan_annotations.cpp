#include "annotations/plan_annotations.h"

namespace tavorin::pdf {

std::expected<void, CoreError> apply_annotations(const PdfiumLock&, LoadedDocument&, std::span<const Annotation>) {
  return {};
}

}  // namespace tavorin::pdf
