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
  // A button state had to be written straight into a widget, which the
  // engine stores as a string: save through the state repair.
  bool needs_state_repair = false;
};

// Sets every fill on the widgets of its field, through the form as a user
// would, so appearances follow the values. Text fields take the value;
// check boxes are ticked by "да" and unticked otherwise; a radio group gets
// exactly one button on: for "да" the one already on, else its first
// button; for a button's export value that button. Malformed "поле «{}» только для чтения", "поле «{}»
// такого типа заполнить нельзя", "в документе нет поля «{}»" (the smallest
// name no widget carries). Call with the PDFium lock held.
std::expected<FormFillOutcome, CoreError> apply_form_fills(const PdfiumLock& lock, LoadedDocument& document,
                                                           std::span<const FieldFill> fills);

}  // namespace tavorin::pdf
