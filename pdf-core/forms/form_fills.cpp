#include "forms/form_fills.h"

namespace tavorin::pdf {

std::expected<FormFillOutcome, CoreError> apply_form_fills(const PdfiumLock&, LoadedDocument&,
                                                           std::span<const FieldFill>) {
  return FormFillOutcome{};
}

}  // namespace tavorin::pdf
