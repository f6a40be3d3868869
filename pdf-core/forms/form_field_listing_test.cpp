/*
 * Checks the two listings of form widgets against fixture PDFs and generated forms:
 * list_form_fields, which reads the file's field tree, and list_form_fields_by_engine, which asks
 * the engine's built form. The checks cover kinds, values, options, export values, page numbers,
 * the `most` bound, and a page that cannot be loaded. fields_of lists a fixture from its file, and
 * named picks one widget of a name from a listing. Engine listings are called with a PdfiumLock
 * held; list_form_fields is called without one, since it takes the lock itself.
 */
#include "forms/form_field_listing.h"

#include <gtest/gtest.h>

#include "document/open_file.h"
#include "testing/form_pdf.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

// A failed open is recorded but not fatal: the empty listing returned makes the caller's own
// assertions fail instead of dereferencing an empty result.
std::vector<FormFieldInfo> fields_of(const std::string& fixture) {
  auto opened = open_document_file(testing::fixture_pdf(fixture).string(), std::nullopt);
  EXPECT_TRUE(opened.has_value());
  if (!opened) return {};
  return list_form_fields(*opened->document);
}

// Returns the nth widget (zero-based, in listing order) whose name matches, or nullptr when fewer
// than nth + 1 carry it. For example, nth = 1 skips the first "female" button and returns the
// second.
const FormFieldInfo* named(const std::vector<FormFieldInfo>& fields, std::string_view name, int nth = 0) {
  for (const FormFieldInfo& field : fields) {
    // The && short-circuits, so nth counts down only on widgets whose name matches; other widgets
    // do not use up the count.
    if (field.name == name && nth-- == 0) return &field;
  }
  return nullptr;
}

// Unset radio buttons report an empty string, not an absent value. This is unlike the combo box
// below, whose missing selection is std::nullopt.
TEST(FormFieldListing, ARadioGroupWithNoValueHasNoButtonOn) {
  const auto fields = fields_of("libreoffice-form.pdf");
  for (int i = 0; i < 2; ++i) {
    const FormFieldInfo* button = named(fields, "female", i);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->kind, FieldKind::Radio);
    EXPECT_EQ(button->value, "");
  }
}

TEST(FormFieldListing, ChoicesListTheirOptions) {
  const auto fields = fields_of("libreoffice-form.pdf");
  const FormFieldInfo* nationality = named(fields, "Nationality");
  ASSERT_NE(nationality, nullptr);
  EXPECT_EQ(nationality->kind, FieldKind::ComboBox);
  EXPECT_FALSE(nationality->value.has_value());
  EXPECT_EQ(nationality->options.size(), 7u);
  EXPECT_EQ(nationality->options.front(), "Unknown");
  EXPECT_FALSE(nationality->multiline);
  const FormFieldInfo* first_name = named(fields, "First Name");
  ASSERT_NE(first_name, nullptr);
  EXPECT_EQ(first_name->value, "Alice");
  EXPECT_TRUE(first_name->options.empty());
}

TEST(FormFieldListing, ButtonsReportTheirOwnExportValues) {
  testing::TempDir dir;
  testing::write_file(dir / "form.pdf", testing::make_form_pdf());
  auto opened = open_document_file((dir / "form.pdf").string(), std::nullopt);
  ASSERT_TRUE(opened.has_value());
  PdfiumLock lock;
  // Export values are checked through the engine's listing: only the check box and the radio
  // buttons report one, while the text field and the push button do not.
  const auto fields = list_form_fields_by_engine(lock, opened->document->loaded());
  EXPECT_EQ(named(fields, "choice", 0)->export_value, "a");
  EXPECT_EQ(named(fields, "choice", 1)->export_value, "b");
  EXPECT_EQ(named(fields, "agree")->export_value, "On");
  EXPECT_FALSE(named(fields, "name")->export_value.has_value());
  EXPECT_FALSE(named(fields, "press")->export_value.has_value());
}

TEST(FormFieldListing, ALargeFormListsEveryWidgetWithItsValue) {
  testing::TempDir dir;
  const int form_size = 2500;
  testing::write_file(dir / "large.pdf", testing::make_large_form_pdf(form_size));
  auto opened = open_document_file((dir / "large.pdf").string(), std::nullopt);
  ASSERT_TRUE(opened.has_value());
  PdfiumLock lock;
  const auto fields = list_form_fields_by_engine(lock, opened->document->loaded());
  // The listing has one record per widget, so 2500 fields give 2500 + 2500 / 10 = 2750 records.
  // Some fields, such as the radio group at offset 8 of each base below, have two widgets.
  const std::size_t widgets = static_cast<std::size_t>(form_size + form_size / 10);
  ASSERT_EQ(fields.size(), widgets);
  EXPECT_EQ(fields.front().name, "f0");
  // Every kind the form holds, read as the engine reads it, on a later page too.
  for (const int base : {0, 1800, 2480}) {
    const auto at = [&](int n, int nth = 0) { return named(fields, "f" + std::to_string(base + n), nth); };
    ASSERT_NE(at(0), nullptr);
    EXPECT_EQ(at(0)->kind, FieldKind::Text);
    EXPECT_EQ(at(0)->value, "answer " + std::to_string(base));
    EXPECT_EQ(at(0)->page, static_cast<std::uint32_t>(base / 60));
    EXPECT_EQ(at(1)->value, "");
    EXPECT_EQ(at(6)->kind, FieldKind::Checkbox);
    EXPECT_EQ(at(6)->value, "");
    EXPECT_EQ(at(6)->export_value, "Yes");
    // A ticked box reports the checked value and an unticked one reports "". Both widgets share
    // the export value "Yes".
    EXPECT_EQ(at(16)->value, "да");
    EXPECT_EQ(at(16)->export_value, "Yes");
    EXPECT_EQ(at(8)->kind, FieldKind::Radio);
    EXPECT_EQ(at(8, 0)->value, "");
    EXPECT_EQ(at(8, 0)->export_value, "a");
    EXPECT_EQ(at(8, 1)->value, "да");
    EXPECT_EQ(at(8, 1)->export_value, "b");
    EXPECT_EQ(at(9)->kind, FieldKind::ComboBox);
    EXPECT_EQ(at(9)->value, "b");
    EXPECT_EQ(at(9)->options, (std::vector<std::string>{"a", "b", "c"}));
  }
  // Asked for fewer, the listing stops there.
  EXPECT_EQ(list_form_fields_by_engine(lock, opened->document->loaded(), 100).size(), 100u);
}

// A form of 30,000 fields, as TeX writes one, is listed whole from its file.
TEST(FormFieldListing, EveryFieldOfAFormOfThirtyThousandIsListed) {
  // Uses the same 60 widgets per page as above, so the last field, 29999, is on page 29999 / 60 =
  // 499.
  testing::TempDir dir;
  testing::write_file(dir / "bare.pdf", testing::make_bare_form_pdf(30'000));
  auto opened = open_document_file((dir / "bare.pdf").string(), std::nullopt);
  ASSERT_TRUE(opened.has_value());
  const auto fields = list_form_fields(*opened->document);
  ASSERT_EQ(fields.size(), 30'000u);
  EXPECT_EQ(fields[2000].name, "f2000");
  EXPECT_EQ(fields[2000].value, "answer 2000");
  EXPECT_EQ(fields.back().name, "f29999");
  EXPECT_EQ(fields.back().page, 499u);
  // The file reader answered by itself: the engine never built its form, which for 30,000 fields
  // would take a long time.
  EXPECT_FALSE(opened->document->loaded().form_built());
}

TEST(FormFieldListing, ADocumentWithoutAFormListsNothing) {
  EXPECT_TRUE(fields_of("minimal-document.pdf").empty());
  // Also checks the camel-case name that field_kind_name gives a list box.
  EXPECT_EQ(field_kind_name(FieldKind::ListBox), std::string("listBox"));
}

TEST(FormFieldListing, APageThatCannotBeLoadedDoesNotHideTheFieldsAfterIt) {
  // Page 2 cannot be loaded; the form is on page 3.
  const auto form = fields_of("pdflatex-forms.pdf");
  // The undamaged fixture supplies the expected names. Both listings of the damaged file must
  // match it in count and order, with every widget on zero-based page 2.
  ASSERT_FALSE(form.empty());
  auto opened = open_document_file(testing::fixture_pdf("damaged-form-page.pdf").string(), std::nullopt);
  ASSERT_TRUE(opened.has_value());
  std::vector<FormFieldInfo> by_engine;
  {
    PdfiumLock lock;
    by_engine = list_form_fields_by_engine(lock, opened->document->loaded());
  }
  for (const auto& fields : {list_form_fields(*opened->document), by_engine}) {
    ASSERT_EQ(fields.size(), form.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
      EXPECT_EQ(fields[i].name, form[i].name);
      EXPECT_EQ(fields[i].page, 2u);
    }
  }
}

}  // namespace
}  // namespace tavorin::pdf
