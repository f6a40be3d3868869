/*
 * Reads a widget's field name, value, export value and option labels from the engine, and plain
 * strings from its own dictionary, turning the engine's UTF-16 into UTF-8. The engine reads share
 * read_wide's pattern: one call for the byte length, then one to fill a buffer of that size.
 * read_widget_string makes the same two calls itself, with looser checks.
 */
#include "forms/widget_reading.h"

#include <vector>

#include "text/utf16.h"

namespace tavorin::pdf {

namespace {

// Calls `fill(buffer, byte_length)` twice: for the length, then for the text.
// The reported length counts bytes including the two-byte terminator.
template <typename Fill>
std::optional<std::string> read_wide(Fill fill, unsigned long minimum_length) {
  const unsigned long length = fill(nullptr, 0);
  // A length of 2 is only the terminator: with a minimum of 0 it reads as "", with 2 as nothing;
  // an odd length is rejected.
  if (length <= minimum_length || length % 2 != 0) return std::nullopt;
  std::vector<char16_t> buffer(length / 2);
  // The second call must report the same length, or the text reads as nothing; "AB" reports 6
  // bytes, fills 3 units, and the terminator is dropped below.
  if (fill(reinterpret_cast<FPDF_WCHAR*>(buffer.data()), length) != length) return std::nullopt;
  return text::utf16_to_utf8({buffer.data(), buffer.size() - 1});
}

}  // namespace

std::optional<std::string> read_field_name(const PdfiumApi& api, FPDF_FORMHANDLE form,
                                           FPDF_ANNOTATION widget) {
  return read_wide(
      [&](FPDF_WCHAR* buffer, unsigned long length) {
        return api.FPDFAnnot_GetFormFieldName(form, widget, buffer, length);
      },
      0);
}

std::optional<std::string> read_field_value(const PdfiumApi& api, FPDF_FORMHANDLE form,
                                            FPDF_ANNOTATION widget) {
  return read_wide(
      [&](FPDF_WCHAR* buffer, unsigned long length) {
        return api.FPDFAnnot_GetFormFieldValue(form, widget, buffer, length);
      },
      0);
}

std::optional<std::string> read_export_value(const PdfiumApi& api, FPDF_FORMHANDLE form,
                                             FPDF_ANNOTATION widget) {
  return read_wide(
      [&](FPDF_WCHAR* buffer, unsigned long length) {
        // Minimum 2: an empty export value reads as nothing rather than "".
        return api.FPDFAnnot_GetFormFieldExportValue(form, widget, buffer, length);
      },
      2);
}

std::optional<std::string> read_option_label(const PdfiumApi& api, FPDF_FORMHANDLE form,
                                             FPDF_ANNOTATION widget, int index) {
  return read_wide(
      [&](FPDF_WCHAR* buffer, unsigned long length) {
        return api.FPDFAnnot_GetOptionLabel(form, widget, index, buffer, length);
      },
      0);
}

std::optional<std::string> read_widget_string(const PdfiumApi& api, FPDF_ANNOTATION widget, const char* key) {
  if (!api.FPDFAnnot_HasKey(widget, key)) return std::nullopt;
  const int type = api.FPDFAnnot_GetValueType(widget, key);
  if (type != engine_const::kObjectString && type != engine_const::kObjectName &&
      type != engine_const::kObjectStream) {
    return std::nullopt;
  }
  const unsigned long length = api.FPDFAnnot_GetStringValue(widget, key, nullptr, 0);
  // Unlike read_field_value, an empty entry reads as nothing here.
  if (length <= 2) return std::nullopt;
  std::vector<char16_t> buffer(length / 2 + 1);
  api.FPDFAnnot_GetStringValue(widget, key, reinterpret_cast<FPDF_WCHAR*>(buffer.data()), length);
  // A length of 6 bytes converts the first 2 units; text that is not valid UTF-16 becomes ""
  // instead of nothing.
  return text::utf16_to_utf8({buffer.data(), length / 2 - 1}).value_or("");
}

}  // namespace tavorin::pdf
