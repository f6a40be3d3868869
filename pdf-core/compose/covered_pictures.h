// The covered parts of a picture. A picture that reaches past a cover
// cannot leave the page whole; the covered page draws instead a copy of it
// whose pixels lying wholly under a cover are painted white, every other
// pixel kept byte for byte, so nothing outside the cover changes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/saved_pdf_objects.h"
#include "geometry/pdf_rect.h"
#include "page_content/content_objects.h"

namespace tavorin::pdf {

// The text of a copy of the image XObject `stream` of `file`, drawn by
// `image_to_page` (the unit square to page space), with the pixels lying
// wholly under one of `covers` painted white in the picture's own samples
// (see picture_white), at its own bits a component (1, 2, 4, 8 or 16, rows
// padded to whole bytes), written deflated without a predictor so that no
// other pixel changes. Nothing when no pixel lies wholly under a cover, or
// when the samples cannot be read (filters other than FlateDecode, with or
// without a PNG or TIFF predictor, or DCTDecode of grey or colour 8-bit
// pictures; a Pattern space; a stencil mask): such a picture stays as it
// was, and the check before saving warns of it.
// Its soft mask, when it has one the same way readable, is copied (made by
// `new_object`) with the pixels under a cover transparent.
std::optional<std::string> painted_picture(const SavedPdf& file, const PdfObject& stream,
                                           const ContentMatrix& image_to_page,
                                           const std::vector<PdfRect>& covers,
                                           const std::function<std::uint32_t(std::string)>& new_object);

// The same for the inline picture `token` of `content`, as the text of an
// image XObject the content draws instead; its colour space is a device
// one (abbreviated or not), a name of `colour_spaces` (the ColorSpace
// dictionary of the content's resources, null: none), or a palette written
// out over either.
std::optional<std::string> painted_inline_picture(const SavedPdf& file, std::string_view content,
                                                  const ContentToken& token, const PdfValue* colour_spaces,
                                                  const ContentMatrix& image_to_page,
                                                  const std::vector<PdfRect>& covers);

}  // namespace tavorin::pdf
