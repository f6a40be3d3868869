// String entries of annotations, and the PDF date they are stamped with.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "engine/pdfium_engine.h"

namespace tavorin::pdf {

// "D:YYYYMMDDHHMMSSZ00'00'" for `when` in UTC.
std::string pdf_date(std::time_t when);
std::string pdf_date_now();

// Sets `key` to `value` (UTF-8) on the annotation. Any key but "M" first
// sets "M" (modification date) to the current date. False when the engine
// refuses either value.
bool set_annotation_string(const PdfiumApi& api, FPDF_ANNOTATION annotation, const char* key,
                           std::string_view value);

}  // namespace tavorin::pdf
