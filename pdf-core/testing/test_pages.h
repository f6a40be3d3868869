// Hand-made pages for the page-object tests.
#pragma once

#include <memory>
#include <string>

#include "document/owned_document.h"
#include "testing/open_documents.h"
#include "testing/test_support.h"

namespace tavorin::testing {

// A one-page document made with `make_pdf`, opened as the application holds it.
std::unique_ptr<pdf::OwnedDocument> open_test_page(const TestPage& page);

}  // namespace tavorin::testing
