// Form fills of an edit plan: values for interactive form fields, by full
// field name, set on every widget of that field in the output document.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/owned_document.h"
#include "errors/core_error.h"
#include "plan/edit_plan.h"

namespace tavorin::pdf {

// A text field's answer whose appearance the saving draws itself, in
// embedded fonts that show its characters (the engine's own appearance
// names fonts it does not embed, which show nothing beyond Latin in many
// readers).
struct DrawnAnswer {
  std::string text;     // as the field shows it: a password field's as stars
  bool filled = false;  // set by the plan; the others are drawn only where the
                        // form asks readers to draw every field themselves
  // The value the saving writes into the field itself (its /V, and its /RV
  // for rich text), where the fill did not go through the engine's form:
  // a text field filled from what the file says of it.
  std::optional<std::string> value;
  bool rich = false;
  bool operator==(const DrawnAnswer&) const = default;
};

// Whether every character of `text` is one the standard fonts readers draw
// form fields in have (printable Latin-1).
bool in_standard_fonts(std::string_view text);

// The widget entry that tells the saving which answer a text widget shows:
// its index in FormFillOutcome::answers, as decimal digits. The saving takes
// it out again.
inline constexpr const char* kAnswerMarkKey = "TavorinAnswer";

// Fills no widget has taken yet: (name, source id or kAnySource).
inline constexpr std::int64_t kAnySource = -1;
using PendingFills = std::set<std::pair<std::string, std::int64_t>>;

// What the fills did that the saving must know.
struct FormFillOutcome {
  // A button state had to be written straight into a widget, which the
  // engine stores as a string: save through the state repair.
  bool needs_state_repair = false;
  // Every text widget on the filled pages, marked with kAnswerMarkKey
  // (none in an encrypted document, whose saved bytes cannot be mended).
  std::vector<DrawnAnswer> answers;
};

// Sets fills on the widgets of their fields: buttons through the form as a
// user would, so appearances follow the values; text fields, where the
// widgets are read from the file, without the engine's form (which a large
// form takes tens of seconds to build): their values and appearances are
// written by the saving (see DrawnAnswer). Marks the text widgets whose
// answers the saving draws (see DrawnAnswer). Text fields take the value;
// check boxes are ticked by "да" and unticked otherwise; a radio group gets
// exactly one button on: for "да" the one already on, else its first
// button; for a button's export value that button. Fills may be spread
// over several documents (the sources of an output), page by page; a fill
// that names its source goes into that document's field only.
class FormFiller {
 public:
  explicit FormFiller(std::span<const FieldFill> fills);

  // Fills the widgets on `pages` of `document`. Unsupported "поле «{}» только
  // для чтения", "поле «{}» такого типа заполнить нельзя". Call with the
  // PDFium lock held. `file`, when given, holds the bytes `document` was
  // loaded from, unchanged since: the widgets the fills concern are then
  // found in them once, and the engine looks only at those (each of its
  // answers about a widget searches the fields of its name's level, which
  // makes a walk over every widget of a large form take minutes). `source`
  // is the id of the document the plan knows it by: only the fills naming
  // no source or this one go into it; none: every fill does.
  std::expected<void, CoreError> fill_pages(const PdfiumLock& lock, LoadedDocument& document,
                                            std::span<const std::uint32_t> pages,
                                            std::span<const std::uint8_t> file = {},
                                            std::optional<std::uint32_t> source = std::nullopt);

  // Unsupported "в документе нет поля «{}»" naming the smallest name no widget carried.
  std::expected<FormFillOutcome, CoreError> finish() const;

  // The answers to place (fills of one name for one document count once),
  // and `told` called with how many of them are placed as the walks go.
  std::uint32_t answer_count() const { return answer_count_; }
  void tell_filled(std::function<void(std::uint32_t filled)> told) { told_ = std::move(told); }

 private:
  void tell() const {
    if (told_) told_(answer_count_ - static_cast<std::uint32_t>(pending_.size()));
  }

  std::span<const FieldFill> fills_;
  PendingFills pending_;
  std::uint32_t answer_count_ = 0;
  std::function<void(std::uint32_t)> told_;
  FormFillOutcome outcome_;
};

// Every page of `document` through one FormFiller.
std::expected<FormFillOutcome, CoreError> apply_form_fills(const PdfiumLock& lock, LoadedDocument& document,
                                                           std::span<const FieldFill> fills);

}  // namespace tavorin::pdf
