/*
 * Lists each digital signature's reason and signing time under the PDFium lock.
 * list_document_signatures walks the engine's signature objects in index order. The reason is read
 * as UTF-16 text, and signing_time reads the time as raw bytes and keeps it only when it is well
 * formed.
 */
#include "properties/signature_list.h"

#include <algorithm>

#include "engine/engine_text.h"
#include "text/utf8.h"

namespace tavorin::pdf {

namespace {

// The time bytes end with exactly one NUL, the terminator, and must be UTF-8.
std::optional<std::string> signing_time(const PdfiumApi& api, FPDF_SIGNATURE signature) {
  const std::vector<std::uint8_t> bytes = read_engine_bytes([&](void* buffer, unsigned long length) {
    return api.FPDFSignatureObj_GetTime(signature, static_cast<char*>(buffer), length);
  });
  if (bytes.empty() || bytes.back() != 0) return std::nullopt;
  // An empty /M gives just the terminator, one byte, which passes these checks but leaves an empty
  // string for the check below.
  if (std::count(bytes.begin(), bytes.end(), std::uint8_t{0}) != 1) return std::nullopt;
  std::string time(bytes.begin(), bytes.end() - 1);
  if (time.empty() || !text::is_valid_utf8(time)) return std::nullopt;
  return time;
}

}  // namespace

std::vector<SignatureEntry> list_document_signatures(const OwnedDocument& owned) {
  PdfiumLock lock;
  const LoadedDocument& document = owned.loaded();
  const PdfiumApi& api = document.api();
  std::vector<SignatureEntry> entries;
  for (int i = 0; i < api.FPDF_GetSignatureCount(document.handle()); ++i) {
    FPDF_SIGNATURE signature = api.FPDF_GetSignatureObject(document.handle(), i);
    // A missing object ends the list early, and the entries read so far are returned.
    if (!signature) break;
    SignatureEntry entry;
    entry.reason = read_engine_utf16([&](void* buffer, unsigned long length) {
      return api.FPDFSignatureObj_GetReason(signature, buffer, length);
    });
    entry.signed_at = signing_time(api, signature);
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace tavorin::pdf
