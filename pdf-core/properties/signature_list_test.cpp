/*
 * Tests list_document_signatures on forms built in memory, with one signature field per signature
 * value, and on fixture files that carry no signatures.
 */
#include "properties/signature_list.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/open_documents.h"
#include "testing/pdf_builder.h"

namespace tavorin::pdf {
namespace {

using testing::PdfBuilder;

std::string signed_document(const std::vector<std::string>& signature_values) {
  PdfBuilder pdf;
  std::string fields;
  for (const std::string& value : signature_values) {
    const int v = pdf.add(value);
    // Each field points at its own value object and is named after that object's number, so field
    // names do not repeat.
    fields += fmt::format("{} 0 R ", pdf.add(fmt::format("<< /FT /Sig /T (s{}) /V {} 0 R >>", v, v)));
  }
  const auto tree = testing::add_page_tree(pdf, {testing::BuiltPage{}},
                                           fmt::format("/AcroForm << /Fields [{}] /SigFlags 3 >>", fields));
  return pdf.finish(tree.catalog);
}

TEST(SignatureList, ReasonAndTimeAsStoredEmptyOnesAbsent) {
  auto document = testing::open_built_pdf(signed_document({
      "<< /Type /Sig /Filter /Adobe.PPKLite /M (D:20230405060708+02'00') >>",
      "<< /Type /Sig /Reason <FEFF042F0020043F043E0434043F043804410430043B> /M (D:20240101000000Z) >>",
      "<< /Type /Sig /Reason () /M () >>",
  }));
  ASSERT_TRUE(document);
  // The first value has no /Reason, and the third has an empty reason and time; both become
  // absent, and the entries keep the fields' order.
  const std::vector<SignatureEntry> expected = {
      {std::nullopt, "D:20230405060708+02'00'"},
      {"Я подписал", "D:20240101000000Z"},
      {std::nullopt, std::nullopt},
  };
  EXPECT_EQ(list_document_signatures(*document), expected);
}

TEST(SignatureList, UnsignedDocumentsHaveNone) {
  // Documents without signatures, forms among them, give an empty list rather than an error.
  for (const char* name : {"minimal-document.pdf", "libreoffice-form.pdf", "pdflatex-forms.pdf"}) {
    auto document = testing::open_fixture(name);
    ASSERT_TRUE(document);
    EXPECT_TRUE(list_document_signatures(*document).empty()) << name;
  }
}

}  // namespace
}  // namespace tavorin::pdf
