// Reading the texts of form widgets: field name, field value, option labels
// and string entries of the widget's own dictionary.
#pragma once

#include <optional>
#include <string>

#include "engine/pdfium_engine.h"

namespace tavorin::pdf {

// The field's full name; nothing when the engine gives none or it is not valid UTF-16.
std::optional<std::string> read_field_name(const PdfiumApi& api, FPDF_FORMHANDLE form,
                                           FPDF_ANNOTATION widget);

// The field's value; nothing when the engine reports no text (length 0) or
// it is not valid UTF-16. An empty field gives "".
std::optional<std::string> read_field_value(const PdfiumApi& api, FPDF_FORMHANDLE form,
                                            FPDF_ANNOTATION widget);

// The button's own export value (its "on" state name); nothing when it has none.
std::optional<std::string> read_export_value(const PdfiumApi& api, FPDF_FORMHANDLE form,
                                             FPDF_ANNOTATION widget);

// The label of option `index`; nothing when the engine gives none.
std::optional<std::string> read_option_label(const PdfiumApi& api, FPDF_FORMHANDLE form,
                                             FPDF_ANNOTATION widget, int index);

// The widget dictionary's entry `key` when it is a string, name or stream
// with some text; text that is not valid UTF-16 reads as "".
std::optional<std::string> read_widget_string(const PdfiumApi& api, FPDF_ANNOTATION widget, const char* key);

}  // namespace tavorin::pdf
