// A widget that is its own field, read from its own dictionary. A field
// with a single widget is usually written as one dictionary holding both
// (its name, type, flags and value beside the widget's rectangle, with no
// parent field above it). The engine answers every question about a
// widget's field by searching its field tree for the field's name, one
// sibling after another, so asking it costs as many steps as there are
// fields before this one: for every widget of a form of tens of thousands
// of fields that is minutes. Read from the widget's own dictionary, such a
// field costs the same whatever the size of the form.
#pragma once

#include <optional>
#include <string>

#include "engine/pdfium_engine.h"

namespace tavorin::pdf {

struct OwnField {
  std::string name;                        // the full name: the widget's own, not empty
  int type = engine_const::kFieldUnknown;  // as FPDFAnnot_GetFormFieldType answers it
  int flags = 0;                           // field flags (field_flags.h)
  // A text field's value as the engine reports it: its /V text, or "" when
  // /V is missing or a name; nothing when only the engine can read it (an
  // array, text that is not valid UTF-16) or the field is of another type.
  std::optional<std::string> text_value;
  // A check box's appearance state (/AS) when it names an on-state and the
  // box has no /Opt: the box is ticked and that state is its export value.
  std::optional<std::string> on_state;
};

enum class OwnFieldReading {
  Field,         // `field` holds the widget's field
  NotAField,     // no type, or no name, and no parent field: the engine does not take it for a field
  AskTheEngine,  // a widget of a field above it, or an entry the dictionary cannot answer plainly
};

// Reads `widget` (a widget annotation) as its own field into `field`.
// Changes nothing.
OwnFieldReading read_own_field(const PdfiumApi& api, FPDF_ANNOTATION widget, OwnField& field);

}  // namespace tavorin::pdf
