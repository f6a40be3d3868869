// The Compact Font Format outlines an OpenType font may hold instead of
// TrueType ones, read far enough to embed them as they are: a PDF names the
// font by the kind of its outlines and, for a CID font, finds each glyph by
// its CID through the outlines' own charset.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "fonts/cff2_to_cff.h"
#include "fonts/sfnt_bytes.h"

namespace tavorin::fonts {

struct CffOutlines {
  // The 'CFF ' table, a whole CFF font program; for CFF2 outlines, the
  // CID-keyed CFF program written from them (see fonts/cff2_to_cff.h).
  std::vector<std::uint8_t> table;
  bool cid_keyed = false;  // its Top DICT names a registry and ordering (ROS)
  // Whether glyph number n is found by the number n: always for a CFF that
  // is not CID-keyed (a PDF then takes the CID as the glyph number); for a
  // CID-keyed one, whether its charset gives every glyph its own number as
  // its CID (a glyph the font leaves empty may have CID 0).
  bool cids_are_glyph_numbers = false;
};

// The CFF outlines of a font file whose first font has a 'CFF ' table
// ("OTTO" fonts) or a 'CFF2' one; nothing for a font with other outlines
// or a CFF table too damaged to read its header, Top DICT, CharStrings
// count and charset. A CFF2 table that cannot be written as CFF is an
// error, in Russian. CFF2 outlines are written for the glyphs `outlined`
// marks only, when given, and `work` is what writing them took (see
// fonts/cff2_to_cff.h).
std::expected<std::optional<CffOutlines>, std::string> read_cff_outlines(
    Bytes file, const std::vector<bool>* outlined = nullptr, Cff2Work* work = nullptr);

// read_cff_outlines with its error taken for nothing.
std::optional<CffOutlines> cff_outlines(Bytes file);

// A fingerprint of a font program (its size and a hash of its bytes), to
// know again in a saved file a program this system embedded.
std::uint64_t program_print(Bytes program);

}  // namespace tavorin::fonts
