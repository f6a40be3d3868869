// Every open document of the running application under a numeric id. Ids
// are the previous id plus one, starting at 1, and never reused in a run.
// Every operation is called with the registry mutex held (by its owner).
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <unordered_map>

#include "document/owned_document.h"
#include "errors/core_error.h"

namespace tavorin::pdf {

class DocumentRegistry {
 public:
  // Stores the document under a new id and answers the id.
  std::uint32_t register_document(std::unique_ptr<OwnedDocument> document);

  // The document with `id` (borrowed), or Unsupported "документ {id} уже закрыт".
  std::expected<OwnedDocument*, CoreError> get_document(std::uint32_t id);

  // Takes the document out and closes it (under the PDFium lock, which the
  // caller must therefore not hold). Answers whether `id` was open.
  bool remove_document(std::uint32_t id);

  std::uint32_t last_id() const { return last_id_; }
  std::size_t size() const { return documents_.size(); }

 private:
  std::unordered_map<std::uint32_t, std::unique_ptr<OwnedDocument>> documents_;
  std::uint32_t last_id_ = 0;
};

// A new engine document with no pages and a form-fill environment, saved
// later as PDF 1.7. Not registered. Call with the PDFium lock held.
std::expected<LoadedDocument, CoreError> create_empty_document(const PdfiumLock& lock);

}  // namespace tavorin::pdf
