// Open documents for tests: hand-made pages and fixtures.
#pragma once

#include <memory>
#include <string>

#include "document/owned_document.h"
#include "testing/test_support.h"

namespace tavorin::testing {

// A text run "Hello" (Helvetica 24 at 72, 700), a blue filled rectangle
// (100, 100, 200 x 50), a red stroked line of width 4 from (50, 400) to
// (300, 400), and an inline 2 x 2 picture drawn 40 x 30 at (300, 500).
inline constexpr const char* kMixedContent =
    "BT /F1 24 Tf 72 700 Td (Hello) Tj ET\n"
    "0 0 1 rg 100 100 200 50 re f\n"
    "1 0 0 RG 4 w 50 400 m 300 400 l S\n"
    "q 40 0 0 30 300 500 cm BI /W 2 /H 2 /CS /RGB /BPC 8 /F /AHx ID "
    "FF000000FF000000FF0000FF> EI Q\n";

// An open document built from hand-made pages; fails the test when it does not open.
std::unique_ptr<pdf::OwnedDocument> open_test_pdf(const std::string& bytes);
std::unique_ptr<pdf::OwnedDocument> open_test_page(const TestPage& page);
std::unique_ptr<pdf::OwnedDocument> open_fixture(const char* name);

}  // namespace tavorin::testing
