#include "forms/own_field.h"

#include <cmath>
#include <vector>

#include "forms/field_flags.h"
#include "text/utf16.h"

namespace tavorin::pdf {

namespace {

namespace ec = engine_const;

// Field flags beyond these bits do not survive the engine's float reading.
constexpr float kExactFloatLimit = 1 << 24;
// Flags that choose a field's type (ISO 32000-1, 12.7.4).
constexpr int kRadio = 1 << 15;
constexpr int kPushButton = 1 << 16;
constexpr int kCombo = 1 << 17;

constexpr int kObjectNumber = 2;

// The text of the entry `key` (a string, name or stream); "" for an empty
// one; nothing for text that is not valid UTF-16.
std::optional<std::string> entry_text(const PdfiumApi& api, FPDF_ANNOTATION widget, const char* key) {
  const unsigned long length = api.FPDFAnnot_GetStringValue(widget, key, nullptr, 0);
  if (length <= 2 || length % 2 != 0) return std::string();
  std::vector<char16_t> buffer(length / 2);
  if (api.FPDFAnnot_GetStringValue(widget, key, reinterpret_cast<FPDF_WCHAR*>(buffer.data()), length) !=
      length) {
    return std::nullopt;
  }
  return text::utf16_to_utf8({buffer.data(), buffer.size() - 1});
}

int type_of(std::string_view type_name, int flags) {
  if (type_name == "Tx") return ec::kFieldTextField;
  if (type_name == "Btn") {
    if (flags & kPushButton) return ec::kFieldPushButton;
    return (flags & kRadio) ? ec::kFieldRadioButton : ec::kFieldCheckBox;
  }
  if (type_name == "Ch") return (flags & kCombo) ? ec::kFieldComboBox : ec::kFieldListBox;
  if (type_name == "Sig") return ec::kFieldSignature;
  return ec::kFieldUnknown;
}

}  // namespace

OwnFieldReading read_own_field(const PdfiumApi& api, FPDF_ANNOTATION widget, OwnField& field) {
  if (api.FPDFAnnot_HasKey(widget, "Parent")) return OwnFieldReading::AskTheEngine;
  // A field needs a type and a name of its own, having no parent to take them from.
  if (!api.FPDFAnnot_HasKey(widget, "FT") || !api.FPDFAnnot_HasKey(widget, "T"))
    return OwnFieldReading::NotAField;
  if (api.FPDFAnnot_GetValueType(widget, "FT") != ec::kObjectName ||
      api.FPDFAnnot_GetValueType(widget, "T") != ec::kObjectString) {
    return OwnFieldReading::AskTheEngine;
  }
  const auto name = entry_text(api, widget, "T");
  if (!name) return OwnFieldReading::AskTheEngine;
  if (name->empty()) return OwnFieldReading::NotAField;

  int flags = 0;
  if (api.FPDFAnnot_HasKey(widget, "Ff")) {
    float number = 0;
    if (api.FPDFAnnot_GetValueType(widget, "Ff") != kObjectNumber ||
        !api.FPDFAnnot_GetNumberValue(widget, "Ff", &number) || !(std::fabs(number) < kExactFloatLimit)) {
      return OwnFieldReading::AskTheEngine;
    }
    flags = static_cast<int>(number);
  }
  const auto type_name = entry_text(api, widget, "FT");
  field.name = *name;
  field.flags = flags;
  field.type = type_of(type_name.value_or(""), flags);
  field.text_value.reset();
  field.on_state.reset();
  if (field.type == ec::kFieldCheckBox && !api.FPDFAnnot_HasKey(widget, "Opt") &&
      api.FPDFAnnot_GetValueType(widget, "AS") == ec::kObjectName) {
    auto state = entry_text(api, widget, "AS");
    if (state && !state->empty() && *state != "Off") field.on_state = std::move(state);
  }
  if (field.type == ec::kFieldTextField && !(flags & field_flags::kRichText)) {
    const int value_type = api.FPDFAnnot_HasKey(widget, "V") ? api.FPDFAnnot_GetValueType(widget, "V") : -1;
    if (value_type == -1 || value_type == ec::kObjectName) {
      field.text_value = std::string();  // the engine reads no text from a name either
    } else if (value_type == ec::kObjectString || value_type == ec::kObjectStream) {
      field.text_value = entry_text(api, widget, "V");
    }  // anything else (the first of an array, say) is the engine's to read
  }
  return OwnFieldReading::Field;
}

}  // namespace tavorin::pdf
