/*
 * Opens test PDFs the way the application does: built PDFs from their bytes, and fixtures by path
 * through the regular file-opening code.
 */
#include "testing/open_documents.h"

#include <gtest/gtest.h>

#include "document/open_file.h"
#include "testing/document_probe.h"
#include "testing/test_support.h"

namespace tavorin::testing {

std::unique_ptr<pdf::OwnedDocument> open_built_pdf(const std::string& pdf) {
  // The string's characters are copied as raw bytes; nothing is decoded.
  return open_pdf_bytes(std::vector<std::uint8_t>(pdf.begin(), pdf.end()));
}

std::unique_ptr<pdf::OwnedDocument> open_fixture(std::string_view name, std::optional<std::string> password) {
  auto opened = pdf::open_document_file(fixture_pdf(name).string(), password);
  // EXPECT_TRUE records a failure without stopping the test, so a fixture that fails to open
  // returns null. The streamed message is evaluated only when the check fails.
  EXPECT_TRUE(opened.has_value()) << name << ": " << opened.error().display();
  return opened ? std::move(opened->document) : nullptr;
}

}  // namespace tavorin::testing
