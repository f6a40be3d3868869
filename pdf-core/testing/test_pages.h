// Hand-made pages for the page-object tests.
#pragma once

#include <memory>
#include <string>

#include "document/owned_document.h"
#include "testing/open_documents.h"
#include "testing/test_support.h"

namespace tavorin::testing {

// One page holding a text run "Hello" (Helvetica 24 at 72, 700), a blue
// filled rectangle (100, 100, 200 x 50), a red stroked line of width 4 from
// (50, 400) to (300, 400) and a 2 x 2 picture drawn 40 x 30 at (300, 500),
// objects 0 to 3 in that order.
std::string mixed_objects_pdf();

// A one-page document made with `make_pdf`, opened as the application holds it.
std::unique_ptr<pdf::OwnedDocument> open_test_page(const TestPage& page);

}  // namespace tavorin::testing
