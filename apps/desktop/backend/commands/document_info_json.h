// The answer of the commands that open a document:
// {"docId", "info": {"label", "byteLen", "pageCount", "pages": [{"index", "widthPt", "heightPt",
// "rotationDeg"}], "hasForm"}}; "rotationDeg" is null for a page not loaded yet (page_rotations reads it);
// "hasForm" says whether the document has an interactive form, without listing or building it.
#pragma once

#include <cstdint>
#include <string>

#include "document/owned_document.h"

namespace tavorin::backend {

std::string document_info_json(std::uint32_t doc_id, const pdf::DocumentSummary& summary);

}  // namespace tavorin::backend
