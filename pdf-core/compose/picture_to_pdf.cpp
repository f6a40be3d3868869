/*
 * Converts a picture file into a one-page PDF and writes it into a cache folder.
 * convert_picture_file_to_pdf reads the file under a size cap. A plain JPEG goes to jpeg_pdf_bytes
 * with its bytes unchanged; anything else is decoded to RGBA by decode_picture_content and goes to
 * picture_pdf_bytes. Both paths share one_picture_pdf, which holds the PDFium lock while it
 * creates the document, the page and the image object and saves them to memory. The cache folder
 * is made and the file written only after the PDF bytes exist, so a failed conversion leaves
 * nothing on disk.
 */
#include "compose/picture_to_pdf.h"

#include <chrono>
#include <cstring>

#include <fmt/format.h>

#include "compose/save_document.h"
#include "document/document_registry.h"
#include "document/page_access.h"
#include "files/private_folders.h"
#include "files/whole_file.h"
#include "live_edits/image_object.h"
#include "pictures/decode_picture.h"
#include "pictures/plain_jpeg.h"
#include "text/utf8.h"

namespace tavorin::pdf {

namespace {

// No picture within the decoder's 512 MiB budget needs a larger file.
constexpr std::uint64_t kLargestPictureFile = 2ull * 1024 * 1024 * 1024;

// The file name of `path` when it is a plain name (not empty, "." or "..").
std::optional<std::string> plain_file_name(const std::string& path) {
  // filename() of a path ending in a separator is empty, so "/photos/" yields no name; "." and
  // ".." are refused because they name folders, not files.
  std::string name = std::filesystem::path(path).filename().string();
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return name;
}

// The position of the dot that starts the extension, if any: the last dot,
// unless it is the name's first character.
std::optional<std::size_t> extension_dot(const std::string& name) {
  const auto dot = name.rfind('.');
  // A leading dot marks a hidden name rather than an extension, so ".png" keeps its whole name as
  // the stem and has no extension.
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  return dot;
}

// Only ASCII A–Z bytes change and all other bytes pass through untouched, so the extension test
// ignores case only for ASCII letters.
std::string lower_ascii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The wall-clock stamp that makes output names differ; a clock set before 1970 gives a negative
// count, which is clamped to 0.
std::uint64_t nanoseconds_since_1970() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto count = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  return count > 0 ? static_cast<std::uint64_t>(count) : 0;
}

}  // namespace

std::string picture_file_stem(const std::string& path) {
  const auto name = plain_file_name(path);
  // A path that names no file still gets a fixed fallback stem.
  if (!name) return "Картинка";
  const auto dot = extension_dot(*name);
  // Only the last dot counts, so "archive.tar.gz" gives "archive.tar"; utf8_lossy replaces invalid
  // bytes, so "bad\xff.png" gives "bad" plus U+FFFD.
  return text::utf8_lossy(dot ? name->substr(0, *dot) : *name);
}

bool has_heic_extension(const std::string& path) {
  const auto name = plain_file_name(path);
  if (!name) return false;
  const auto dot = extension_dot(*name);
  if (!dot) return false;
  // The text after the last dot, so "a.heic.png" checks "png" and is not HEIC.
  const std::string extension = lower_ascii(name->substr(*dot + 1));
  return extension == "heic" || extension == "heif";
}

std::expected<pictures::DecodedPicture, CoreError> decode_picture_content(
    std::span<const std::uint8_t> content) {
  auto picture = pictures::decode_picture(content);
  if (!picture) return std::unexpected(CoreError::malformed("картинка не разобрана: " + picture.error()));
  if (picture->width == 0 || picture->height == 0) {
    return std::unexpected(CoreError::malformed("картинка нулевого размера"));
  }
  // The RGBA buffer must hold width × 4 × height bytes, e.g. 120×90 gives 43200. The product is
  // taken in 128 bits so it cannot wrap before it is compared.
  const unsigned __int128 expected = static_cast<unsigned __int128>(picture->width) * 4 * picture->height;
  if (expected > UINT64_MAX) return std::unexpected(CoreError::malformed("повреждённая картинка"));
  // A buffer that does not match the declared size is refused here, before any code indexes pixels
  // by width and height.
  if (picture->rgba.size() != expected) {
    return std::unexpected(CoreError::malformed(
        fmt::format("картинка обещает {}×{} точек, а данных на {} байт вместо {}", picture->width,
                    picture->height, picture->rgba.size(), static_cast<std::uint64_t>(expected))));
  }
  return std::move(*picture);
}

namespace {

// A one-page PDF 1.7 document of the layout's page holding the image object
// `make_image` makes, at the layout's image size.
template <typename MakeImage>
std::expected<std::vector<std::uint8_t>, CoreError> one_picture_pdf(const PictureLayout& layout,
                                                                    MakeImage make_image) {
  // The lock covers every engine call below, including the make_image callback and the save.
  PdfiumLock lock;
  auto created = create_empty_document(lock);
  if (!created) return std::unexpected(created.error());
  const LoadedDocument& document = *created;  // closed with the lock still held
  const PdfiumApi& api = document.api();

  // The image object is created only after the document exists because it belongs to that
  // document.
  std::expected<PageObjectPtr, EngineFailure> image = make_image(lock, document);
  if (!image) return std::unexpected(error_from_pdfium_text(image.error()));
  // The page count of the new document is the insertion index, so the page is appended at the end.
  const int index = api.FPDF_GetPageCount(document.handle());
  PagePtr page(api.FPDFPage_New(document.handle(), index, layout.page_width_pt, layout.page_height_pt),
               PageCloser{&api});
  if (!page) return std::unexpected(error_from_pdfium_text(EngineFailure::unknown("creating the page")));
  // release() hands the image object to the page, so the PageObjectPtr no longer destroys it.
  api.FPDFPage_InsertObject(page.get(), image->release());
  // This writes the page's content stream from its objects; without it the saved page would not
  // show the image.
  if (!api.FPDFPage_GenerateContent(page.get())) {
    return std::unexpected(error_from_pdfium_text(EngineFailure::unknown("writing the page content")));
  }
  page.reset();

  BufferWriter buffer;  // PDF 1.7, as for every document created empty
  if (auto saved = save_document_to_writer(lock, document, buffer); !saved) {
    return std::unexpected(saved.error());
  }
  return std::move(buffer.bytes());
}

// The engine reads the JPEG through this, from memory.
struct MemoryFile {
  std::span<const std::uint8_t> bytes;

  // Engine read callback: it copies `size` bytes from `position` and returns 1, or returns 0 for a
  // request past the end. The check compares size with size() - position after testing position,
  // so it cannot overflow the way position + size could. E.g. 100 bytes, position 90, size 20: 20
  // > 10 fails.
  static int read_block(void* param, unsigned long position, unsigned char* buffer, unsigned long size) {
    const auto* self = static_cast<const MemoryFile*>(param);
    if (position > self->bytes.size() || size > self->bytes.size() - position) return 0;
    std::memcpy(buffer, self->bytes.data() + position, size);
    return 1;
  }
};

}  // namespace

std::expected<std::vector<std::uint8_t>, CoreError> picture_pdf_bytes(
    const pictures::DecodedPicture& picture) {
  // E.g. 120×90 px at 96 per inch gives a 90×67.5 pt image and page.
  const PictureLayout layout = picture_layout(picture.width, picture.height);
  return one_picture_pdf(layout, [&](const PdfiumLock& lock, const LoadedDocument& document) {
    return image_object_from_pixels(lock, document, picture, layout.image_width_pt, layout.image_height_pt);
  });
}

std::expected<std::vector<std::uint8_t>, CoreError> jpeg_pdf_bytes(std::span<const std::uint8_t> jpeg,
                                                                   pictures::JpegSize size) {
  const PictureLayout layout = picture_layout(size.width, size.height);
  // `file` lives on this frame and the lambda captures it by reference; the engine reads from it
  // inside one_picture_pdf, before this function returns.
  MemoryFile file{jpeg};
  return one_picture_pdf(
      layout,
      [&](const PdfiumLock&, const LoadedDocument& document) -> std::expected<PageObjectPtr, EngineFailure> {
        const PdfiumApi& api = document.api();
        PageObjectPtr object(api.FPDFPageObj_NewImageObj(document.handle()), PageObjectDestroyer{&api});
        if (!object) return std::unexpected(EngineFailure::unknown("creating an image object"));
        FPDF_FILEACCESS access{};
        access.m_FileLen = static_cast<unsigned long>(jpeg.size());
        access.m_GetBlock = &MemoryFile::read_block;
        access.m_Param = &file;
        // No pages are passed because the page is created only after this callback returns; the
        // JPEG data becomes the image's data unchanged.
        if (!api.FPDFImageObj_LoadJpegFileInline(nullptr, 0, object.get(), &access)) {
          return std::unexpected(EngineFailure::unknown("loading the JPEG data"));
        }
        // The matrix (w, 0, 0, h, 0, 0) scales the unit image square to the layout's image size at
        // the page origin.
        api.FPDFPageObj_Transform(object.get(), layout.image_width_pt, 0, 0, layout.image_height_pt, 0, 0);
        return object;
      });
}

std::expected<std::string, CoreError> convert_picture_file_to_pdf(const std::string& path,
                                                                  const std::filesystem::path& cache_dir,
                                                                  const FolderMaker& make_cache_dir) {
  // A file over the cap is not treated as an I/O failure. It becomes a malformed-picture error
  // below, so a large *.heic still gets the hint. Other read failures, such as a missing file,
  // return Io at once, without the hint.
  auto content = read_regular_file(path, kLargestPictureFile);
  if (!content && content.error().message() != kFileTooLargeText) return std::unexpected(content.error());
  auto pdf = [&]() -> std::expected<std::vector<std::uint8_t>, CoreError> {
    if (!content) return std::unexpected(CoreError::malformed("картинка не разобрана: файл больше 2 ГиБ"));
    // A plain JPEG goes in as it is: what shows is the same, without
    // decoding it and storing it again.
    if (auto jpeg = pictures::plain_jpeg_size(*content)) return jpeg_pdf_bytes(*content, *jpeg);
    auto picture = decode_picture_content(*content);
    // The file bytes are freed before the PDF is built, so the encoded file is not held alongside
    // the decoded pixels.
    content->clear();
    content->shrink_to_fit();
    if (!picture) return std::unexpected(picture.error());
    return picture_pdf_bytes(*picture);
  }();
  if (!pdf) {
    // Any decoding or building failure of a file named *.heic or *.heif is replaced by the hint,
    // whatever its real cause.
    if (has_heic_extension(path)) return std::unexpected(CoreError::malformed(kHeicHintText));
    return std::unexpected(pdf.error());
  }

  // An empty make_cache_dir falls back to create_private_folders.
  if (auto created = make_cache_dir ? make_cache_dir(cache_dir) : create_private_folders(cache_dir);
      !created) {
    return std::unexpected(CoreError::io(created.error()));
  }
  const std::filesystem::path output =
      cache_dir / fmt::format("{}-{}.pdf", picture_file_stem(path), nanoseconds_since_1970());
  if (auto written = write_whole_file(output, *pdf); !written) return std::unexpected(written.error());
  return text::utf8_lossy(output.string());
}

}  // namespace tavorin::pdf
