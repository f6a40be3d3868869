// The live edits and object deletions noted for a document's pages
// (content_edit_log.h) written into a save of it as an incremental update:
// each such page gets a new content stream, its old content with only the
// changed objects' operators rewritten, and the objects put on it since
// drawn after it (added_objects.h). Time in proportion to the pages
// changed, after one reading of the saved file's cross-references.
#pragma once

#include <cstdint>
#include <expected>
#include <set>
#include <vector>

#include "document/owned_document.h"
#include "errors/core_error.h"

namespace tavorin::pdf {

// Appends the noted edits of `document` to `bytes`, the engine's save of
// it. Answers the pages whose content could not be written so (their
// objects not read back from the content one for one, an encrypted file, a
// file laid out otherwise than the reader follows): nothing was appended
// then, and the caller leaves those pages to the engine and saves again.
// Call with the PDFium lock held.
std::expected<std::set<std::uint32_t>, CoreError> append_content_edits(const PdfiumLock& lock,
                                                                       const LoadedDocument& document,
                                                                       std::vector<std::uint8_t>& bytes);

// The saved bytes of `document` with the edits noted for its pages written
// into their content; a page whose content cannot take them is written by
// the engine first (refused when that would lose what the page shows), and
// the document saved again. Call with the PDFium lock held.
std::expected<std::vector<std::uint8_t>, CoreError> saved_with_content_edits(const PdfiumLock& lock,
                                                                             LoadedDocument& document);

}  // namespace tavorin::pdf
