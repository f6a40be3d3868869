// The interactive form fields of a document, one record per widget, in page
// order and annotation order within a page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "document/owned_document.h"

namespace tavorin::pdf {

enum class FieldKind : std::uint8_t {
  Text,
  Checkbox,
  Radio,
  ComboBox,
  ListBox,
  PushButton,
  Signature,
  Unknown
};

// "text", "checkbox", "radio", "comboBox", "listBox", "pushButton", "signature", "unknown".
const char* field_kind_name(FieldKind kind);

// The value reported for a ticked check box or a selected radio button.
inline constexpr const char* kCheckedValue = "да";

struct FormFieldInfo {
  std::string name;  // full name; "" when the engine gives none
  bool required = false;
  FieldKind kind = FieldKind::Unknown;
  std::uint32_t page = 0;
  float x = 0;  // points from the page origin, unturned page space
  float y = 0;
  float width = 0;
  float height = 0;
  std::optional<std::string> value;  // "да" / "" for buttons, the text, the first selected option
  std::vector<std::string> options;  // combo and list boxes
  bool read_only = false;
  bool multiline = false;  // text fields only
  // Check boxes and radio buttons: the button's own "on" value, which a fill
  // may send to choose exactly this button of a group.
  std::optional<std::string> export_value;
};

// Every widget of the form: the listings' usual bound.
inline constexpr std::size_t kEveryFormField = std::numeric_limits<std::size_t>::max();

// The form's widgets as the engine's built form answers for them. Walks
// every page until `most` widgets are listed; a page that cannot be loaded
// lists nothing and the walk goes on. A
// document without a form lists nothing. Read only. Call with the PDFium
// lock held. A widget that is its own field is read from its own
// dictionary (see own_field.h); the engine's answers are asked for widgets
// of a field above them, for what a dictionary alone cannot say, and for
// widgets that share their name, which makes the engine build its whole
// form: seconds for a form of tens of thousands of fields, growing with the
// square of their number.
std::vector<FormFieldInfo> list_form_fields_by_engine(const PdfiumLock& lock, const LoadedDocument& document,
                                                      std::size_t most = kEveryFormField);

// The same answer read from the document's file (or the bytes it was
// opened from) by walking its field tree once, in time proportional to the
// form, holding the PDFium lock only to learn whether there is a form and
// how many pages; the engine lists a form the file reader cannot follow
// (see field_tree_listing.h). Takes the PDFium lock itself: call without it.
// Live edits change the content of pages only, never their widgets, so the
// file's fields are the open document's.
std::vector<FormFieldInfo> list_form_fields(const OwnedDocument& document,
                                            std::size_t most = kEveryFormField);

// The whole file the engine reads `document` from (as it was opened: the
// same size), or nothing for a document parsed from memory, a file past
// 512 MB or one that cannot be read. Call with the PDFium lock held.
std::optional<std::vector<std::uint8_t>> read_document_file(const LoadedDocument& document);

}  // namespace tavorin::pdf
