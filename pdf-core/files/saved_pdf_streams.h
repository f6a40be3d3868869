// The data of streams in a saved file with their filters undone, and the
// content a page draws, read as the engine reads it.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "files/saved_pdf_objects.h"

namespace tavorin::pdf {

// A stream's data with its filter undone: none, or FlateDecode (alone or as
// the one filter of an array) without a predictor. Nothing for any other
// filter, for data that does not inflate, or past 256 MB.
std::optional<std::string> decoded_stream(const SavedPdf& file, const PdfObject& stream);

// The data of a stream with the dictionary `dictionary` with its filter
// undone: none, or FlateDecode (alone or as the one filter of an array)
// with no predictor, a PNG predictor (10 to 15) or the TIFF predictor (2)
// given in a direct dictionary, as cross-reference and object streams and
// pictures are written; after ASCIIHexDecode or ASCII85Decode (first in an
// array, as pictures written inline often are). Nothing
// for any other filter or predictor, for data that does not inflate, for
// rows that do not fill the data, or past `most` bytes.
std::optional<std::string> decoded_stream_data(std::span<const std::uint8_t> data, const PdfValue& dictionary,
                                               std::size_t most);

// The content of a page: its content streams (a stream, or an array of
// them, given directly or by reference) decoded and joined with a line
// break, as the engine joins them; empty for a page without content.
// Nothing when a stream cannot be read or decoded.
std::optional<std::string> page_content(const SavedPdf& file, const PdfValue& page);

}  // namespace tavorin::pdf
