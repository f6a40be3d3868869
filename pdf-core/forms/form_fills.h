// Form fills of an edit plan: values for interactive form fields, by full
// field name, set on every widget of that field in the output document.
#pragma once

#include <cstdint>
#include <expected>
#include <set>
#include <span>
#include <string>

#include "plan/edit_plan.h"
#include "errors/core_error.h"
#include "document/owned_document.h"

namespace tavorin::pdf {

// What the fills did that the saving must know.
struct FormFillOutcome {
  // A button state had to be written straight into a widget, which the
  // engine stores as a string: save through the state repair.
  bool needs_state_repair = false;
};

// Sets fills on the widgets of their fields, through the form as a user
// would, so appearances follow the values. Text fields take the value;
// check boxes are ticked by "да" and unticked otherwise; a radio group gets
// exactly one button on: for "да" the one already on, else its first
// button; for a button's export value that button. Fills may be spread
// over several documents (the sources of an output), page by page.
class FormFiller {
 public:
  explicit FormFiller(std::span<const FieldFill> fills);

  // Fills the widgets on `pages` of `document`. Malformed "поле «{}» только
  // для чтения", "поле «{}» такого типа заполнить нельзя". Call with the
  // PDFium lock held.
  std::expected<void, CoreError> fill_pages(const PdfiumLock& lock, LoadedDocument& document,
                                            std::span<const std::uint32_t> pages);

  // Malformed "в документе нет поля «{}»" naming the smallest name no widget carried.
  std::expected<FormFillOutcome, CoreError> finish() const;

 private:
  std::span<const FieldFill> fills_;
  std::set<std::string> pending_;
  std::set<std::string> settled_radio_;
  FormFillOutcome outcome_;
};

// Every page of `document` through one FormFiller.
std::expected<FormFillOutcome, CoreError> apply_form_fills(const PdfiumLock& lock, LoadedDocument& document,
                                                           std::span<const FieldFill> fills);

}  // namespace tavorin::pdf
