/*
 * Reads a written PDF back for tests and returns either its page sizes or one page as a top-down
 * RGBA picture. The picture comes from the engine, through the document-opening path, or from the
 * external pdftoppm program. pixel_at indexes those pictures. Every failure throws
 * std::runtime_error, so the test stops with the message.
 */
#include "testing/rendered_pdf.h"

#include <cstdlib>
#include <stdexcept>

#include <fmt/format.h>

#include "document/open_file.h"
#include "engine/handles.h"
#include "pictures/decode_picture.h"
#include "testing/picture_files.h"

namespace tavorin::testing {

namespace fs = std::filesystem;

std::vector<PageSize> pdf_page_sizes(const fs::path& pdf) {
  auto opened = pdf::open_document_file(pdf.string(), std::nullopt);
  if (!opened) throw std::runtime_error(opened.error().display());
  std::vector<PageSize> sizes;
  for (const auto& page : opened->summary.pages) sizes.push_back({page.width_pt, page.height_pt});
  return sizes;
}

pictures::DecodedPicture render_with_engine(const fs::path& pdf, int index, int width) {
  auto opened = pdf::open_document_file(pdf.string(), std::nullopt);
  if (!opened) throw std::runtime_error(opened.error().display());
  // The lock is taken before the first engine call, and it outlives the page and bitmap reset at
  // the end, so they are closed while it is held.
  pdf::PdfiumLock lock;
  const pdf::LoadedDocument& document = opened->document->loaded();
  const pdf::PdfiumApi& api = document.api();
  pdf::PagePtr page(api.FPDF_LoadPage(document.handle(), index), pdf::PageCloser{&api});
  if (!page) throw std::runtime_error("page does not load");
  // Example: width 1224 on a 612-point page gives scale 2, and a 792-point height gives 1584
  // pixels; the added 0.5 rounds to the nearest pixel.
  const float scale = float(width) / api.FPDF_GetPageWidthF(page.get());
  const int height = int(api.FPDF_GetPageHeightF(page.get()) * scale + 0.5f);
  pdf::BitmapPtr bitmap = pdf::adopt_bitmap(
      api, api.FPDFBitmap_CreateEx(width, height, pdf::engine_const::kBitmapBGRA, nullptr, 0));
  // The page draws over whatever the bitmap holds, so filling it first makes areas the page leaves
  // unpainted read as white.
  api.FPDFBitmap_FillRect(bitmap.get(), 0, 0, width, height, 0xffffffff);
  api.FPDF_RenderPageBitmap(bitmap.get(), page.get(), 0, 0, width, height, 0,
                            pdf::engine_const::kRenderAnnot | pdf::engine_const::kRenderReverseByteOrder);
  pictures::DecodedPicture picture{std::uint32_t(width), std::uint32_t(height), {}};
  const auto* buffer = static_cast<const std::uint8_t*>(api.FPDFBitmap_GetBuffer(bitmap.get()));
  const int stride = api.FPDFBitmap_GetStride(bitmap.get());
  // Rows are copied one at a time because the stride may exceed width * 4. Only the first width *
  // 4 bytes of each row are kept.
  for (int y = 0; y < height; ++y) {
    picture.rgba.insert(picture.rgba.end(), buffer + y * stride, buffer + y * stride + width * 4);
  }
  page.reset();
  bitmap.reset();
  return picture;
}

pictures::DecodedPicture render_with_pdftoppm(const fs::path& pdf, int dpi) {
  // With -singlefile, pdftoppm appends ".png" to the stem, so the output is "<pdf>.poppler.png".
  // It is removed before a decode failure is thrown.
  const fs::path stem = pdf.string() + ".poppler";
  const std::string command = fmt::format("pdftoppm -png -r {} -singlefile '{}' '{}'", dpi,
                                          pdf.string(), stem.string());
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
  auto picture = pictures::decode_picture(read_bytes(stem.string() + ".png"));
  fs::remove(stem.string() + ".png");
  if (!picture) throw std::runtime_error(picture.error());
  return std::move(*picture);
}

const std::uint8_t* pixel_at(const pictures::DecodedPicture& picture, std::uint32_t x, std::uint32_t y) {
  return picture.rgba.data() + (std::size_t(y) * picture.width + x) * 4;
}

}  // namespace tavorin::testing
