/*
 * Writes UTF-8 text into an annotation's string entries through the PDFium API, and formats PDF
 * dates. Every call of `set_annotation_string` for any key other than "M" first stamps "M" with
 * the current UTC time.
 */
#include "annotations/annotation_strings.h"

#include <cstring>
#include <fmt/format.h>

#include "text/utf16.h"

namespace tavorin::pdf {

namespace {

// Converts the value to UTF-16 and passes its buffer as the engine's wide string. A nonzero return
// counts as success.
bool set_raw(const PdfiumApi& api, FPDF_ANNOTATION annotation, const char* key, std::string_view value) {
  const std::u16string wide = text::utf8_to_utf16(value);
  return api.FPDFAnnot_SetStringValue(annotation, key, reinterpret_cast<FPDF_WIDESTRING>(wide.c_str())) != 0;
}

}  // namespace

std::string pdf_date(std::time_t when) {
  // `gmtime_r` gives UTC fields. The year counts from 1900 and the month from 0, hence the offsets
  // below.
  std::tm utc{};
  ::gmtime_r(&when, &utc);
  return fmt::format("D:{:04}{:02}{:02}{:02}{:02}{:02}Z00'00'", utc.tm_year + 1900, utc.tm_mon + 1,
                     utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
}

std::string pdf_date_now() { return pdf_date(std::time(nullptr)); }

bool set_annotation_string(const PdfiumApi& api, FPDF_ANNOTATION annotation, const char* key,
                           std::string_view value) {
  // For "M" itself the stamp is skipped, so the given value is written once and not preceded by a
  // current date.
  if (std::strcmp(key, "M") != 0 && !set_raw(api, annotation, "M", pdf_date_now())) return false;
  return set_raw(api, annotation, key, value);
}

}  // namespace tavorin::pdf
