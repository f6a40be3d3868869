/*
 * Keeps open documents in an owning map keyed by id and hands out borrowed pointers to them. Also
 * makes a new, empty engine document with a form-fill environment, which is not registered.
 */
#include "document/document_registry.h"

#include <fmt/format.h>

namespace tavorin::pdf {

std::uint32_t DocumentRegistry::register_document(std::unique_ptr<OwnedDocument> document) {
  // Pre-increment makes the first id 1. last_id_ only ever grows, so an id freed by removal is
  // never given out again.
  const std::uint32_t id = ++last_id_;
  documents_.emplace(id, std::move(document));
  return id;
}

std::expected<OwnedDocument*, CoreError> DocumentRegistry::get_document(std::uint32_t id) {
  const auto found = documents_.find(id);
  if (found == documents_.end()) {
    return std::unexpected(CoreError::unsupported(fmt::format("документ {} уже закрыт", id)));
  }
  // The pointer is only borrowed; it stays valid until remove_document erases that id.
  return found->second.get();
}

bool DocumentRegistry::remove_document(std::uint32_t id) {
  const auto found = documents_.find(id);
  if (found == documents_.end()) return false;
  // The document is moved out and its entry erased first, so the map no longer holds it while it
  // closes.
  std::unique_ptr<OwnedDocument> document = std::move(found->second);
  documents_.erase(found);
  document.reset();  // closes the engine document under the PDFium lock
  return true;
}

std::expected<LoadedDocument, CoreError> create_empty_document(const PdfiumLock&) {
  auto api_result = get_pdfium();
  if (!api_result) return std::unexpected(api_result.error());
  const PdfiumApi& api = **api_result;
  FPDF_DOCUMENT handle = api.FPDF_CreateNewDocument();
  if (!handle) {
    // A null handle is turned into an error built from the engine's last error code.
    return std::unexpected(
        error_from_pdfium(EngineFailure::from_last_error(api.FPDF_GetLastError(), "creating a document")));
  }
  LoadedDocument document(api, handle, {}, 0);
  // A failed form-fill set-up returns its error, and the document made so far is dropped with it.
  if (auto form = set_up_form_fill(document); !form) return std::unexpected(form.error());
  document.save_version_ = 17;
  return document;
}

}  // namespace tavorin::pdf
