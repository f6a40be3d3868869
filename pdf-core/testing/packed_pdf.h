// A file written again the way pdflatex and Acrobat write forms: its
// objects packed in compressed object streams and its cross-references in
// a compressed cross-reference stream (PNG "up" predictor).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavorin::testing {

// `pdf` (a file with a classic cross-reference table) with every object
// that may be packed (no stream, generation 0) in object streams of
// `per_stream` objects; empty when `pdf` cannot be read. The streams and
// the cross-reference stream take the numbers after the old ones; the
// cross-reference stream's dictionary is written plainly ("/W [1 4 2]",
// "/Columns 7"), as are the object streams' ("/N 40 /First 123").
std::string packed_in_object_streams(const std::string& pdf, std::size_t per_stream = 40);

// `data` compressed as FlateDecode data (a zlib stream).
std::string flate_compressed(std::string_view data);

}  // namespace tavorin::testing
