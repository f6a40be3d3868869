// Reading generated PDF bytes back through the engine in tests: open them,
// count pages, extract a page's text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/owned_document.h"

namespace tavorin::testing {

// The bytes opened as an in-memory document; the test fails (throws) when
// the engine refuses them.
std::unique_ptr<pdf::OwnedDocument> open_pdf_bytes(std::vector<std::uint8_t> bytes);

// The text of page `index` as the engine extracts it, UTF-8.
std::string page_text(const pdf::OwnedDocument& document, std::uint32_t index);

}  // namespace tavorin::testing
