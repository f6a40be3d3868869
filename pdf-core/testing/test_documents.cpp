/*
 * Opens test documents through the application's opening paths. On failure it records a non-fatal
 * GoogleTest failure and returns null, so the test goes on and must check the pointer.
 */
#include "testing/test_documents.h"

#include <gtest/gtest.h>

#include "document/open_file.h"

namespace tavorin::testing {

std::unique_ptr<pdf::OwnedDocument> open_test_pdf(const std::string& bytes) {
  auto document = pdf::open_owned_document(pdf::ByteSource{{bytes.begin(), bytes.end()}, "test.pdf"});
  EXPECT_TRUE(document.has_value()) << (document ? "" : document.error().display());
  return document ? std::move(*document) : nullptr;
}

std::unique_ptr<pdf::OwnedDocument> open_test_page(const TestPage& page) {
  return open_test_pdf(make_pdf({page}));
}

std::unique_ptr<pdf::OwnedDocument> open_fixture(const char* name) {
  auto opened = pdf::open_document_file(fixture_pdf(name).string(), std::nullopt);
  // The fixture's name is streamed into the failure message so the log shows which file did not
  // open.
  EXPECT_TRUE(opened.has_value()) << name;
  return opened ? std::move(opened->document) : nullptr;
}

}  // namespace tavorin::testing
