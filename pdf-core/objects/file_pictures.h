// The pictures of a page as the file the document was opened from holds
// them, each found by its stored data: the check before saving reads a
// picture's own dictionary here (its /ImageMask, /BitsPerComponent,
// /ColorSpace, filters and their parameters), which the engine does not
// tell, and asks of it what the save asks (picture_samples).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "document/owned_document.h"
#include "geometry/pdf_rect.h"

namespace tavorin::pdf {

class FilePictures {
 public:
  // Page `page` of the file `document` was opened from, read on the first
  // question. The document must outlive this.
  FilePictures(const OwnedDocument& document, std::uint32_t page);
  ~FilePictures();
  FilePictures(const FilePictures&) = delete;
  FilePictures& operator=(const FilePictures&) = delete;

  // Whether the save cuts the picture stored as `raw` (its data as the
  // file holds it, filters not undone) that the page draws, directly, in
  // a form, or inline: nothing when the page of the file draws no picture
  // stored so (one made in memory), or the file cannot be read. Call with
  // the PDFium lock held (the engine reads the same file).
  std::optional<bool> cuttable(std::span<const std::uint8_t> raw);

  // The boxes (page space) of the inline pictures the page's own content
  // draws that the save cannot cut: data cut short, a filter or colour
  // space it does not read. The engine may draw nothing of such a picture
  // (and nothing after it) while other readers draw it, so the check
  // before saving asks here and not of the engine's objects. Empty when
  // the file cannot be read. Call with the PDFium lock held.
  std::vector<PdfRect> unreadable_inline_pictures();

 private:
  void read();
  struct Read;
  const OwnedDocument& document_;
  std::uint32_t page_;
  std::unique_ptr<Read> read_;
};

}  // namespace tavorin::pdf
