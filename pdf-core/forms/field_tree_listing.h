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

}  // namespace tavorin::pdf
