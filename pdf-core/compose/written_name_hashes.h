// QPDF 11.3 writes a '#' inside a name as it is, not as #23: a name whose
// bytes are "#logo" comes out /#logo, which other readers take for an
// escape (/#23F1 comes out /#F1, the byte 0xF1). Before writing, each such
// '#' is marked with bytes QPDF escapes; after writing, the marks become #23.
#pragma once

#include <qpdf/QPDF.hh>

#include <cstdint>
#include <vector>

namespace tavorin::pdf {

// Marks every '#' in the names (keys and values) of `file`'s objects.
// Answers whether any was marked.
bool mark_name_hashes(QPDF& file);

// Turns the marks in `written` (QPDF's output of a marked file, objects
// not packed into streams) into #23, the bytes after each name padded with
// spaces so that no offset moves.
void escape_marked_hashes(std::vector<std::uint8_t>& written);

}  // namespace tavorin::pdf
