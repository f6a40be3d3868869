// The form listing read straight from the file's objects: the form's field
// tree walked once, every field found by its full name in a table, so a
// form of tens of thousands of fields lists in time proportional to its
// objects, without the engine building its form (which searches the
// siblings of a name for every field and takes seconds for such forms).
//
// It answers exactly what the engine's listing answers: fields are taken
// from the tree the way the engine loads them (the first field of a name
// answers for every widget of that name), and every widget on the pages is
// looked at in page order. Where a document holds something whose answer
// depends on more of the engine than is followed here (an encrypted file,
// cross-references or object streams it cannot read, option indices of
// buttons, selected indices of choices, rich text, a malformed page tree),
// it gives no answer and the engine lists the form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "forms/form_field_listing.h"

namespace tavorin::pdf {

// The fields of the document in `bytes`, at most `most` widgets; nothing
// when the engine must list them. `page_count` is the engine's count of the
// document's pages: a page tree read otherwise is left to the engine.
// Cycles in /Kids or /Parent and nesting past the engine's limits are
// skipped; the time taken stays in proportion to the objects read.
std::optional<std::vector<FormFieldInfo>> list_fields_from_file(std::span<const std::uint8_t> bytes,
                                                                std::size_t most, std::uint32_t page_count);

// A widget as a form fill meets it on its page, read from the file.
struct FileWidget {
  int annotation = 0;  // its index in the page's /Annots
  std::string name;    // its full name; "" when it has none
  // The kind of the field the engine finds by that name (Unknown when it
  // finds none) and whether every text that field may show (/V, /RV, /DV,
  // the field's or the widget's own, inherited) is a plain string in the
  // standard fonts.
  FieldKind kind = FieldKind::Unknown;
  bool plain_text = false;
  bool has_appearance = false;  // the widget has an /AP entry
  int flags = 0;                // that field's flags (/Ff, inherited)
};

// The widgets of every page of the document in `bytes`, in /Annots order;
// nothing where the engine must be asked (as for list_fields_from_file).
// The field tree is loaded as the engine loads it when it shows the pages
// in order. In time proportional to the form.
std::optional<std::vector<std::vector<FileWidget>>> widgets_from_file(std::span<const std::uint8_t> bytes,
                                                                      std::uint32_t page_count);

}  // namespace tavorin::pdf
