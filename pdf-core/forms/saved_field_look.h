// Reading a text field's look from a file the engine saved: its box, turn,
// colours, border and default appearance, following the field's parents
// and the form for what a widget inherits.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "files/saved_pdf_objects.h"
#include "forms/answer_layout.h"

namespace tavorin::pdf {

// The objects of a saved file, each read once, and values seen through references.
class SavedObjects {
 public:
  explicit SavedObjects(const SavedPdf& file) : file_(file) {}
  const SavedPdf& file() const { return file_; }
  // The object `number`, or null when it cannot be read.
  const PdfObject* object(std::uint32_t number);
  // `value`, or the object it refers to; null for a missing value or object.
  const PdfValue* resolve(const PdfValue* value);
  // The dictionary `value` is or refers to, or null.
  const PdfValue* dictionary(const PdfValue* value);
  // `key` of the field dictionary `field` or of its nearest parent that has it.
  const PdfValue* inherited(const PdfValue& field, std::string_view key);

 private:
  const SavedPdf& file_;
  std::map<std::uint32_t, std::optional<PdfObject>> objects_;
};

// What a default appearance ("/Helv 10 Tf 0 g") asks for.
struct DefaultAppearance {
  float font_size = 0;
  FieldColor color{0};
};
DefaultAppearance parse_default_appearance(std::string_view da);

struct SavedFieldLook {
  FieldLook look;
  int rotation = 0;  // 0, 90, 180 or 270: the field's frame turned counterclockwise on the page
};

// The look of the text widget `widget` of the form `form` (null when the
// file has no form); nothing when its box cannot be read.
std::optional<SavedFieldLook> read_field_look(SavedObjects& objects, const PdfValue& widget,
                                              const PdfValue* form);

}  // namespace tavorin::pdf
