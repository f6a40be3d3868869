/*
 * Builds a one-page PDF from the TestPage with make_pdf and opens it with open_built_pdf.
 */
#include "testing/test_pages.h"

namespace tavorin::testing {

std::unique_ptr<pdf::OwnedDocument> open_test_page(const TestPage& page) {
  return open_built_pdf(make_pdf({page}));
}

}  // namespace tavorin::testing
