// A document with a form whose form-fill environment cannot be set up is
// reported, not opened as if it had no form.
#include <gtest/gtest.h>

#include <string>

#include "document/owned_document.h"
#include "sample/blank_document.h"
#include "testing/form_pdf.h"

namespace tavorin::pdf {
namespace {

// The engine's entry points, except that the form-fill environment never starts.
PdfiumApi engine_without_forms() {
  PdfiumApi api = **get_pdfium();
  api.FPDFDOC_InitFormFillEnvironment = [](FPDF_DOCUMENT, FPDF_FORMFILLINFO*) -> FPDF_FORMHANDLE {
    return nullptr;
  };
  return api;
}

TEST(FormEnvironment, AFormThatCannotStartIsReportedAndADocumentWithoutOneStillOpens) {
  ASSERT_TRUE(get_pdfium().has_value());
  const PdfiumApi failing = engine_without_forms();
  const std::string form_pdf = testing::make_form_pdf();
  const std::vector<std::uint8_t> plain_pdf = blank_document(200, 100);
  PdfiumLock lock;

  LoadedDocument with_form(failing, failing.FPDF_LoadMemDocument64(form_pdf.data(), form_pdf.size(), nullptr),
                           "form.pdf", form_pdf.size());
  ASSERT_NE(with_form.handle(), nullptr);
  const auto refused = set_up_form_fill(with_form);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), CoreError::pdfium(kFormEnvironmentFailedText));
  EXPECT_EQ(with_form.form(), nullptr);

  LoadedDocument without_form(failing,
                              failing.FPDF_LoadMemDocument64(plain_pdf.data(), plain_pdf.size(), nullptr),
                              "plain.pdf", plain_pdf.size());
  ASSERT_NE(without_form.handle(), nullptr);
  EXPECT_TRUE(set_up_form_fill(without_form).has_value());
  EXPECT_EQ(without_form.form(), nullptr);

  // With the engine as it is, the form starts and is kept.
  const PdfiumApi& real = **get_pdfium();
  LoadedDocument working(real, real.FPDF_LoadMemDocument64(form_pdf.data(), form_pdf.size(), nullptr),
                         "form.pdf", form_pdf.size());
  ASSERT_TRUE(set_up_form_fill(working).has_value());
  EXPECT_NE(working.form(), nullptr);
}

}  // namespace
}  // namespace tavorin::pdf
