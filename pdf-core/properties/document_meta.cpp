/*
 * Reads a document's information entries and file version under the PDFium lock. meta_text fetches
 * one entry as UTF-16 through read_engine_utf16 and trims it, giving an empty string when the
 * entry is missing or unreadable; read_document_meta fills each member in turn and then formats
 * the version.
 */
#include "properties/document_meta.h"

#include <fmt/format.h>

#include "engine/engine_text.h"
#include "text/code_points.h"
#include "text/unicode.h"

namespace tavorin::pdf {

namespace {

std::string meta_text(const LoadedDocument& document, const char* key) {
  const PdfiumApi& api = document.api();
  auto value = read_engine_utf16([&](void* buffer, unsigned long length) {
    return api.FPDF_GetMetaText(document.handle(), key, buffer, length);
  });
  if (!value) return {};
  return std::string(text::trim_white_space(*value));
}

}  // namespace

DocumentMeta read_document_meta(const OwnedDocument& owned) {
  PdfiumLock lock;
  const LoadedDocument& document = owned.loaded();
  DocumentMeta meta;
  meta.title = meta_text(document, "Title");
  meta.author = meta_text(document, "Author");
  meta.subject = meta_text(document, "Subject");
  meta.keywords = meta_text(document, "Keywords");
  meta.creator = meta_text(document, "Creator");
  meta.producer = meta_text(document, "Producer");
  meta.created = meta_text(document, "CreationDate");
  // The standard key is ModDate; some writers spell it out in full.
  meta.modified = meta_text(document, "ModDate");
  if (meta.modified.empty()) meta.modified = meta_text(document, "ModificationDate");
  int version = 0;
  if (document.api().FPDF_GetFileVersion(document.handle(), &version) && version > 0) {
    // The engine gives the version times ten, so 17 becomes "1.7" and 20 becomes "2.0"; a failed
    // call or a zero leaves the version empty.
    meta.version = fmt::format("{}.{}", version / 10, version % 10);
  }
  return meta;
}

}  // namespace tavorin::pdf
