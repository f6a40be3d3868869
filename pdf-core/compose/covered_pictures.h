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

// The pixels of a picture `width` x `height` drawn by `image_to_page` (the
// unit square to page space) whose four corners lie under one of `covers`:
// for each row from the top, runs of pixels [begin, end) in order. Worked
// out along each row, so the time goes with the rows, not the pixels.
struct CoveredPixels {
  std::vector<std::vector<std::pair<std::size_t, std::size_t>>> runs;  // by row
  bool any = false;
  // The runs as text: two draws covering the same pixels give the same.
  std::string key() const;
};
CoveredPixels covered_pixels(std::size_t width, std::size_t height, const Matrix& image_to_page,
                             const std::vector<PdfRect>& covers);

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
// same way readable, are copied (made by `new_object`) with their own
// pixels under a cover transparent, masked out, at their own size: the
// copy is made when only a mask has pixels under a cover too (keeping the
// picture's data as stored). The rows are read and packed a band at a
// time where the data allows (see each_picture_row).
std::optional<std::string> painted_picture(const SavedPdf& file, const PdfObject& stream,
                                           const Matrix& image_to_page, const std::vector<PdfRect>& covers,
                                           const std::function<std::uint32_t(std::string)>& new_object);

// What painted_picture paints of `stream` and its masks as text: two draws
// with the same give the same copy.
std::string painted_picture_key(const SavedPdf& file, const PdfObject& stream, const Matrix& image_to_page,
                                const std::vector<PdfRect>& covers);

// The same for the inline picture `token` of `content`, as the text of an
// image XObject the content draws instead; it is a stencil mask, or its
// colour space is one inline_picture_kind writes (`colour_spaces`: the
// ColorSpace dictionary of the content's resources, null: none).
std::optional<std::string> painted_inline_picture(const SavedPdf& file, std::string_view content,
                                                  const ContentToken& token, const PdfValue* colour_spaces,
                                                  const Matrix& image_to_page,
                                                  const std::vector<PdfRect>& covers);

}  // namespace tavorin::pdf
