/*
 * Checks read_document_meta against PDFs built in memory and against fixture files: trimming,
 * UTF-16 text, empty entries, raw dates, a missing information dictionary and a password-protected
 * file.
 */
#include "properties/document_meta.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/open_documents.h"
#include "testing/pdf_builder.h"

namespace tavorin::pdf {
namespace {

using testing::PdfBuilder;

TEST(DocumentMeta, ReadsTrimmedEntriesAndRawDates) {
  PdfBuilder pdf;
  const auto tree = testing::add_page_tree(pdf, {testing::BuiltPage{}});
  // "Отчёт" in UTF-16BE with its byte-order mark, padded with spaces.
  const int info = pdf.add(
      "<< /Title (  Annual report \t) /Author <FEFF0020041E0442044704510442> /Subject () "
      "/Keywords (a, b) /Creator (Writer) /Producer (Press 2.0) "
      "/CreationDate (D:20240102030405+01'00') /ModDate (D:20240203000000Z) >>");
  auto document = testing::open_built_pdf(pdf.finish(tree.catalog, fmt::format("/Info {} 0 R", info)));
  ASSERT_TRUE(document);
  const DocumentMeta meta = read_document_meta(*document);
  // The spaces and the tab around the title are trimmed; the empty Subject stays an empty string.
  EXPECT_EQ(meta.title, "Annual report");
  // The UTF-16 author comes back as UTF-8, trimmed like the others.
  EXPECT_EQ(meta.author, "Отчёт");
  EXPECT_EQ(meta.subject, "");
  EXPECT_EQ(meta.keywords, "a, b");
  EXPECT_EQ(meta.creator, "Writer");
  EXPECT_EQ(meta.producer, "Press 2.0");
  // Dates are kept as the stored text, time-zone part included, not parsed.
  EXPECT_EQ(meta.created, "D:20240102030405+01'00'");
  EXPECT_EQ(meta.modified, "D:20240203000000Z");
  EXPECT_EQ(meta.version, "1.7");
}

TEST(DocumentMeta, WithoutInformationDictionaryOnlyTheVersionIsFilled) {
  PdfBuilder pdf;
  const auto tree = testing::add_page_tree(pdf, {testing::BuiltPage{}});
  // No /Info reference is passed to finish, so the trailer has no information dictionary.
  auto document = testing::open_built_pdf(pdf.finish(tree.catalog));
  ASSERT_TRUE(document);
  DocumentMeta expected;
  expected.version = "1.7";
  // The defaulted equality compares every member, so all eight text entries must be empty.
  EXPECT_EQ(read_document_meta(*document), expected);
}

TEST(DocumentMeta, RealDocumentsNameTheirProducer) {
  auto latex = testing::open_fixture("minimal-document.pdf");
  ASSERT_TRUE(latex);
  const DocumentMeta meta = read_document_meta(*latex);
  EXPECT_EQ(meta.producer, "pdfTeX-1.40.23");
  EXPECT_TRUE(meta.created.starts_with("D:")) << meta.created;
  EXPECT_FALSE(meta.version.empty());

  auto locked = testing::open_fixture("libreoffice-writer-password.pdf", "openpassword");
  ASSERT_TRUE(locked);
  // Only the first 11 characters, "LibreOffice", are compared, so the test does not depend on the
  // version named in the producer text.
  EXPECT_EQ(read_document_meta(*locked).producer.substr(0, 11), "LibreOffice");
}

}  // namespace
}  // namespace tavorin::pdf
