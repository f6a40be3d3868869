// Fonts with CFF outlines embedded under their own type. The engine embeds
// every font file it is given as a TrueType font (/FontFile2, CIDFontType2),
// even one whose outlines are CFF, which readers that check the type refuse
// or flag. The saved file gets such fonts again as CIDFontType0 fonts whose
// program is the bare CFF (/FontFile3, /CIDFontType0C); CFF2 outlines, which
// few readers know, are written as a CID-keyed CFF program first.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tavorin::pdf {

// Rewrites, in an incremental update appended to `bytes` (a file the engine
// has just saved), each CIDFontType2 font whose /FontFile2 program has a
// fingerprint (fonts::program_print) among `programs` and CFF outlines: the
// program becomes its CFF table in /FontFile3 (/Subtype /CIDFontType0C,
// under the same object number), the font a CIDFontType0 without
// /CIDToGIDMap. Only fonts whose glyphs keep their numbers that way are
// rewritten: a /CIDToGIDMap that is absent or /Identity, and CFF glyphs found
// by their own numbers (see fonts::CffOutlines). A file this reader does not
// understand, or that is encrypted, is left as it is. Returns how many fonts
// were rewritten.
std::size_t retype_cff_fonts(std::vector<std::uint8_t>& bytes, std::span<const std::uint64_t> programs);

}  // namespace tavorin::pdf
