// Form fills of an edit plan: values for interactive form fields, by full
// field name, set on every widget of that field in the output document.
#pragma once

#include <expected>
#include <span>

#include "compose/edit_plan.h"
#include "document/core_error.h"
#include "document/owned_document.h"

namespace tavorin::pdf {

// What the fills did that the saving must know.
struct FormFillOutcome {
  // A check box or radio button was set: save through the state repair.
  bool buttons_filled = false;
};

// Sets every fill on the widgets of its field. Text fields take the value;
// check boxes are ticked by "да" and unticked otherwise; a radio button is
// selected by "да". Malformed "поле «{}» только для чтения", "поле «{}»
// такого типа заполнить нельзя", "в документе нет поля «{}»" (the smallest
// name no widget carries). Call with the PDFium lock held.
std::expected<FormFillOutcome, CoreError> apply_form_fills(const PdfiumLock& lock, LoadedDocument& document,
                                                           std::span<const FieldFill> fills);

}  // namespace tavorin::pdf
