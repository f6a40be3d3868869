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
// wholly under one of `covers` painted out in the picture's own samples
// (see picture_samples: white, or for a stencil mask not painted), at its
// own bits a component, rows padded to whole bytes, written deflated
// without a predictor so that no other pixel changes. Nothing when no
// pixel lies wholly under a cover, or when picture_samples cannot read
// it: such a picture stays as it was, and the check before saving warns
// of it.
// Its soft mask (/SMask) and stencil mask (/Mask), when it has ones the
// same way readable, are copied (made by `new_object`) with the pixels
// under a cover transparent, masked out.
std::optional<std::string> painted_picture(const SavedPdf& file, const PdfObject& stream,
                                           const ContentMatrix& image_to_page,
                                           const std::vector<PdfRect>& covers,
                                           const std::function<std::uint32_t(std::string)>& new_object);

// The same for the inline picture `token` of `content`, as the text of an
// image XObject the content draws instead; it is a stencil mask, or its
// colour space is one inline_picture_kind writes (`colour_spaces`: the
// ColorSpace dictionary of the content's resources, null: none).
std::optional<std::string> painted_inline_picture(const SavedPdf& file, std::string_view content,
                                                  const ContentToken& token, const PdfValue* colour_spaces,
                                                  const ContentMatrix& image_to_page,
                                                  const std::vector<PdfRect>& covers);

}  // namespace tavorin::pdf
