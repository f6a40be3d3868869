// Inline pictures (BI … ID … EI in a content stream) read as image
// XObjects: their abbreviated keys and names written in full, and their
// colour space as an XObject gives it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "files/saved_pdf_objects.h"

namespace tavorin::pdf {

// The dictionary of an inline picture whose entries are those of
// `inline_value` (as the content lexer reads them), keys and the names of
// colour spaces and filters written in full.
PdfValue inline_picture_dictionary(const PdfValue& inline_value);

// The text of an inline picture's colour space `space` (its names in full)
// as an image XObject gives it: a device space, a space of the resources'
// ColorSpace dictionary `named` by its name, or a palette over either
// with its table written as in `content`. Nothing for any other.
std::optional<std::string> inline_space_text(const SavedPdf& file, std::string_view content,
                                             const PdfValue& space, const PdfValue* named);

// What an image XObject drawn for the inline picture `dictionary` (see
// inline_picture_dictionary) of `content` says of its samples' kind: its
// colour space as inline_space_text writes it, or for a stencil mask that
// it is one. Nothing when the space cannot be written so.
std::optional<std::string> inline_picture_kind(const SavedPdf& file, std::string_view content,
                                               const PdfValue& dictionary, const PdfValue* named);

}  // namespace tavorin::pdf
