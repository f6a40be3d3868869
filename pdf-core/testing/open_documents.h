// Opening test documents as the application holds them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "document/owned_document.h"

namespace tavorin::testing {

// A document parsed from the bytes of a built PDF (see document_probe.h).
std::unique_ptr<pdf::OwnedDocument> open_built_pdf(const std::string& pdf);

// A fixture from tests/fixtures/pdf, opened like a file the user chose.
std::unique_ptr<pdf::OwnedDocument> open_fixture(std::string_view name,
                                                 std::optional<std::string> password = std::nullopt);

}  // namespace tavorin::testing
