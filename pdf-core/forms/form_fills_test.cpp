/*
 * Checks form fills, mostly end to end. A plan carrying fills is saved, and the output is read
 * back in three ways: widget values through the engine listing (values_of), bytes through qpdf,
 * and pixels through renderers. The fixture writes a generated form whose widgets list as name,
 * agree, choice, choice, locked and press, so the tests index values_of results by that position.
 * The last test fills each case twice through FormFiller, once by walking every widget and once by
 * finding widgets in the file bytes. It expects the same outcome from both once the values the
 * saving would write are applied.
 */
#include "forms/form_fills.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "annotations/annotation_strings.h"
#include "compose/apply_edit_plan.h"
#include "compose/save_plan.h"
#include "document/open_file.h"
#include "document/page_access.h"
#include "engine/handles.h"
#include "forms/field_tree_listing.h"
#include "forms/form_field_listing.h"
#include "testing/form_pdf.h"
#include "testing/peer_readers.h"
#include "testing/plan_saving.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;
using testing::save_plan_of;
using testing::TempDir;
using testing::whole_document_plan;
using testing::write_file;

// name -> value of every widget, in listing order ("name=value").
std::vector<std::string> values_of(const fs::path& pdf) {
  auto opened = open_document_file(pdf.string(), std::nullopt);
  EXPECT_TRUE(opened.has_value());
  std::vector<std::string> out;
  if (!opened) return out;
  PdfiumLock lock;
  for (const FormFieldInfo& field : list_form_fields_by_engine(lock, opened->document->loaded())) {
    // "null" marks a widget with no value at all, such as the push button. It stays distinct from
    // the "" that unset buttons report.
    out.push_back(field.name + "=" + field.value.value_or("null"));
  }
  return out;
}

class FormFills : public ::testing::Test {
 protected:
  void SetUp() override { write_file(dir_ / "form.pdf", testing::make_form_pdf()); }

  // Saves a whole_document_plan(1) plan with these fills from `source`, or from the generated form
  // when `source` is empty, always to out.pdf in the same directory.
  std::expected<void, CoreError> fill(std::vector<FieldFill> fills, const fs::path& source = {}) {
    EditPlan plan = whole_document_plan(1);
    plan.fills = std::move(fills);
    return save_plan_of(source.empty() ? dir_ / "form.pdf" : source, plan, dir_ / "out.pdf");
  }

  TempDir dir_;
};

// The starting state: unset buttons read "", the push button has no value, and the read-only field
// holds "fixed".
TEST_F(FormFills, TheFormListsItsFieldsAsTheyAre) {
  EXPECT_EQ(
      values_of(dir_ / "form.pdf"),
      (std::vector<std::string>{"name=old", "agree=", "choice=", "choice=", "locked=fixed", "press=null"}));
}

TEST_F(FormFills, ATextFieldShowsItsNewValue) {
  ASSERT_TRUE(fill({{"name", "Иван Петров"}}));
  EXPECT_EQ(testing::qpdf_problems(dir_ / "out.pdf"), "");
  EXPECT_EQ(values_of(dir_ / "out.pdf")[0], "name=Иван Петров");
  // The appearance was drawn again: a reader that shows the stored appearance sees the new text.
  const auto poppler = testing::render_with_poppler(dir_ / "out.pdf", 0, 72);
  ASSERT_TRUE(poppler.has_value());
  // Counts dark pixels in the name field's area, x 100 to 299 and y 700 to 719 of the page
  // rendered at 72 dpi (612 by 792), with each point mapped through its fraction of the page. More
  // than 40 dark pixels means text was drawn there.
  int dark = 0;
  for (int x = 100; x < 300; ++x) {
    for (int y = 700; y < 720; ++y) {
      if (poppler->at_fraction(x / 612.0, y / 792.0)[0] < 128) ++dark;
    }
  }
  EXPECT_GT(dark, 40);
  // The old value must be gone from the saved objects, not just drawn over.
  EXPECT_EQ(testing::qpdf_readable(dir_ / "out.pdf").find("(old)"), std::string::npos);
}

TEST_F(FormFills, ACheckBoxWithItsOwnOnStateIsTickedAndShown) {
  ASSERT_TRUE(fill({{"agree", "да"}}));
  EXPECT_EQ(testing::qpdf_problems(dir_ / "out.pdf"), "");
  EXPECT_EQ(values_of(dir_ / "out.pdf")[1], "agree=да");
  const std::string readable = testing::qpdf_readable(dir_ / "out.pdf");
  // The state must be saved as the name /On, the check box's own on state.
  EXPECT_NE(readable.find("/AS /On"), std::string::npos);
  for (auto image : {testing::render_with_poppler(dir_ / "out.pdf", 0, 72),
                     testing::render_with_engine(dir_ / "out.pdf", 0, 72)}) {
    ASSERT_TRUE(image.has_value());
    // Both poppler and the engine must show the tick as pure blue at that point.
    EXPECT_EQ(image->at_fraction(107.0 / 612, 657.0 / 792), (std::array<std::uint8_t, 3>{0, 0, 255}));
  }
  // and unticked again by any other value
  ASSERT_TRUE(save_plan_of(
      dir_ / "out.pdf",
      [] {
        EditPlan plan = whole_document_plan(1);
        plan.fills = {{"agree", ""}};
        return plan;
      }(),
      dir_ / "again.pdf"));
  EXPECT_EQ(values_of(dir_ / "again.pdf")[1], "agree=");
}

TEST_F(FormFills, ARadioGroupGetsExactlyOneButton) {
  // With no button on, the checked value turns on the first button of the group.
  ASSERT_TRUE(fill({{"choice", "да"}}));
  EXPECT_EQ(values_of(dir_ / "out.pdf"), (std::vector<std::string>{"name=old", "agree=", "choice=да",
                                                                   "choice=", "locked=fixed", "press=null"}));
  EXPECT_EQ(testing::qpdf_problems(dir_ / "out.pdf"), "");
  // A button's own export value chooses that button.
  ASSERT_TRUE(fill({{"choice", "b"}}));
  EXPECT_EQ(values_of(dir_ / "out.pdf")[2], "choice=");
  EXPECT_EQ(values_of(dir_ / "out.pdf")[3], "choice=да");
  // "да" keeps a choice made earlier.
  ASSERT_TRUE(save_plan_of(
      dir_ / "out.pdf",
      [] {
        EditPlan plan = whole_document_plan(1);
        plan.fills = {{"choice", "да"}};
        return plan;
      }(),
      dir_ / "again.pdf"));
  EXPECT_EQ(values_of(dir_ / "again.pdf")[2], "choice=");
  EXPECT_EQ(values_of(dir_ / "again.pdf")[3], "choice=да");
}

TEST_F(FormFills, ButtonsAreSetThroughTheFormWithoutStringStates) {
  auto opened = open_document_file((dir_ / "form.pdf").string(), std::nullopt);
  ASSERT_TRUE(opened.has_value());
  PdfiumLock lock;
  const std::vector<FieldFill> fills = {{"agree", "да"}, {"choice", "b"}, {"name", "x"}};
  auto outcome = apply_form_fills(lock, opened->document->loaded_mut(), fills);
  ASSERT_TRUE(outcome.has_value()) << outcome.error().display();
  // When the form toggles both buttons itself through a key press, no state is written as a
  // string, so no state repair is asked for.
  EXPECT_FALSE(outcome->needs_state_repair);
}

// Dark pixels of the text field "name" as poppler draws page `page`.
int ink_in_name_field(const fs::path& pdf, int page) {
  const auto image = testing::render_with_poppler(pdf, page, 72);
  if (!image) return -1;
  int dark = 0;
  for (int x = 100; x < 300; ++x) {
    for (int y = 700; y < 720; ++y) dark += image->at_fraction(x / 612.0, y / 792.0)[0] < 128;
  }
  return dark;
}

TEST_F(FormFills, FillsReachPagesImportedIntoANewDocument) {
  auto opened = open_document_file((dir_ / "form.pdf").string(), std::nullopt);
  ASSERT_TRUE(opened.has_value());
  const SourceMap sources{{1, opened->document.get()}};
  EditPlan plan;
  plan.pages = {{1, 0, 0}, {1, 0, 90}};  // a repeated page: imported into a new document
  plan.fills = {{"name", "WWWWWWWWWWWW"}, {"agree", "да"}};
  ASSERT_TRUE(save_edit_plan(plan, sources, {}, (dir_ / "out.pdf").string()));
  EXPECT_EQ(testing::qpdf_problems(dir_ / "out.pdf"), "");
  const std::string readable = testing::qpdf_readable(dir_ / "out.pdf");
  EXPECT_NE(readable.find("(WWWWWWWWWWWW)"), std::string::npos);
  // The filled name field must show at least 50 more dark pixels than the original's.
  EXPECT_GT(ink_in_name_field(dir_ / "out.pdf", 0), ink_in_name_field(dir_ / "form.pdf", 0) + 50);

  // A source changed by a live edit is filled in a copy of its open content.
  opened->document->mark_edited();
  plan.pages = {{1, 0, 0}};
  ASSERT_TRUE(save_edit_plan(plan, sources, {}, (dir_ / "edited.pdf").string()));
  EXPECT_NE(testing::qpdf_readable(dir_ / "edited.pdf").find("(WWWWWWWWWWWW)"), std::string::npos);
  // The open document itself is not filled.
  PdfiumLock lock;
  // The fill changed only the copy that was saved: the open document still holds "old".
  EXPECT_EQ(list_form_fields_by_engine(lock, opened->document->loaded())[0].value, "old");
}

TEST_F(FormFills, ButtonStatesWrittenAsStringsAreSavedAsNames) {
  // The state a fill writes into a widget when the form will not set it.
  auto opened = open_document_file((dir_ / "form.pdf").string(), std::nullopt);
  ASSERT_TRUE(opened.has_value());
  const fs::path out = dir_ / "out.pdf";
  {
    PdfiumLock lock;
    LoadedDocument& document = opened->document->loaded_mut();
    const PdfiumApi& api = document.api();
    auto page = open_page(lock, document, 0);
    ASSERT_TRUE(page.has_value());
    {
      // Writes the states as strings straight into the agree widget, as fill_check_box does when
      // the form will not toggle the box.
      const AnnotationPtr agree(api.FPDFPage_GetAnnot(page->get(), 1), AnnotationCloser{&api});
      ASSERT_TRUE(set_annotation_string(api, agree.get(), "AS", "/Yes"));
      ASSERT_TRUE(set_annotation_string(api, agree.get(), "V", "/Yes"));
    }
    page->reset();
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The outcome tells the save that states were written as strings, so the save goes through the
    // state repair.
    const FormFillOutcome written_as_strings{.needs_state_repair = true};
    EXPECT_TRUE(apply_edit_plan(lock, whole_document_plan(1), document, {}, fd, &written_as_strings));
    ::close(fd);
  }
  // The saved file packs its objects: qpdf writes them out one by one.
  const std::string bytes = testing::qpdf_readable(out);
  // The repair must leave no string state: the widget gets its own on state, /On, as a name.
  EXPECT_EQ(bytes.find("/AS (/Yes)"), std::string::npos);
  EXPECT_NE(bytes.find("/AS /On"), std::string::npos);
  EXPECT_EQ(testing::qpdf_problems(out), "");
  EXPECT_EQ(values_of(out)[1], "agree=да");
}

TEST_F(FormFills, FillsThatCannotBeAppliedEndThePlan) {
  // For the missing-field cases the error names the smallest unused name, because pending fills
  // sit in an ordered set. So with "z" and "b" both missing, "b" is reported, and "NAME" shows
  // that names must match case exactly. Every failure must leave no out.pdf.
  const std::vector<std::pair<std::vector<FieldFill>, std::string>> cases = {
      {{{"locked", "fixed"}}, "поле «locked» только для чтения"},
      {{{"press", "да"}}, "поле «press» такого типа заполнить нельзя"},
      {{{"z", "1"}, {"b", "2"}}, "в документе нет поля «b»"},
      {{{"NAME", "x"}}, "в документе нет поля «NAME»"},
  };
  for (const auto& [fills, message] : cases) {
    auto result = fill(fills);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().display(), message);
    EXPECT_EQ(result.error().kind(), CoreErrorKind::Unsupported);
    EXPECT_FALSE(fs::exists(dir_ / "out.pdf"));
  }
}

TEST_F(FormFills, RealFormsFromOtherProgramsTakeTheirFills) {
  const fs::path latex = testing::fixture_pdf("pdflatex-forms.pdf");
  ASSERT_TRUE(fill({{"Name", "Alice"}, {"Check", "да"}}, latex));
  EXPECT_EQ(testing::qpdf_problems(dir_ / "out.pdf"), "");
  EXPECT_EQ(values_of(dir_ / "out.pdf"), (std::vector<std::string>{"Name=Alice", "Check=да", "Submit=null"}));

  const fs::path office = testing::fixture_pdf("libreoffice-form.pdf");
  ASSERT_TRUE(fill({{"female", "да"}, {"gdpr", "да"}, {"Birthday", "1.1.2000"}}, office));
  EXPECT_EQ(testing::qpdf_problems(dir_ / "out.pdf"), "");
  const auto values = values_of(dir_ / "out.pdf");
  // Each count is exactly 1: only one "female" button is turned on, and each other value appears
  // once.
  EXPECT_EQ(std::count(values.begin(), values.end(), "female=да"), 1);
  EXPECT_EQ(std::count(values.begin(), values.end(), "gdpr=да"), 1);
  EXPECT_EQ(std::count(values.begin(), values.end(), "Birthday=1.1.2000"), 1);
}

// Fills every page of `pdf` through FormFiller, given the file's bytes
// (the engine asked only about the widgets found in them) or not (the
// engine asked about every widget); the outcome and every widget's value
// after, as "name=value".
std::pair<std::expected<FormFillOutcome, CoreError>, std::vector<std::string>> filled_in_memory(
    const fs::path& pdf, const std::vector<FieldFill>& fills, bool with_bytes) {
  auto opened = open_document_file(pdf.string(), std::nullopt);
  EXPECT_TRUE(opened.has_value());
  // A failed open still returns an error outcome, so that the two runs compared below disagree,
  // not both pass.
  if (!opened) return {std::unexpected(CoreError::malformed("")), {}};
  const std::string text = testing::read_file(pdf);
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  PdfiumLock lock;
  LoadedDocument& document = opened->document->loaded_mut();
  std::vector<std::uint32_t> pages(
      static_cast<std::size_t>(document.api().FPDF_GetPageCount(document.handle())));
  for (std::size_t i = 0; i < pages.size(); ++i) pages[i] = static_cast<std::uint32_t>(i);
  // The file is read as the fills read it, not left to the engine.
  if (with_bytes) {
    // Without readable bytes, fill_pages falls back to walking every widget. This check makes sure
    // the with-bytes run really goes through the file reader.
    EXPECT_TRUE(widgets_from_file(bytes, static_cast<std::uint32_t>(pages.size())).has_value());
  }
  FormFiller filler(fills);
  // A placeholder, replaced below by either the fill's error or the result of finish.
  std::expected<FormFillOutcome, CoreError> outcome = std::unexpected(CoreError::malformed(""));
  if (auto done =
          filler.fill_pages(lock, document, pages, with_bytes ? bytes : std::span<const std::uint8_t>());
      !done) {
    outcome = std::unexpected(done.error());
  } else {
    outcome = filler.finish();
  }
  std::vector<std::string> values;
  for (const FormFieldInfo& field : list_form_fields_by_engine(lock, document, SIZE_MAX)) {
    values.push_back(field.name + "=" + field.value.value_or("null"));
  }
  return {outcome, values};
}

// The cases cover plain text fields, a large form, nested full names such as "s3.f38", pdfLaTeX
// and LibreOffice fixtures, and the error cases of a read-only field and a missing name.
TEST_F(FormFills, FillsFoundInTheFileDoWhatAWalkOverEveryWidgetDoes) {
  write_file(dir_ / "text.pdf", testing::make_text_fields_pdf().pdf);
  write_file(dir_ / "large.pdf", testing::make_large_form_pdf(200));
  write_file(dir_ / "nested.pdf", testing::make_nested_form_pdf(200));
  const std::vector<std::pair<fs::path, std::vector<FieldFill>>> cases = {
      {dir_ / "form.pdf", {{"name", "Иван"}, {"agree", "да"}, {"choice", "b"}}},
      {dir_ / "form.pdf", {{"locked", "x"}}},
      {dir_ / "form.pdf", {{"nowhere", "x"}}},
      // drawn by readers: the unfilled field in Cyrillic is drawn too
      {dir_ / "text.pdf", {{"line", "plain"}}},
      {dir_ / "text.pdf", {{"notes", "Заметки"}, {"city", "Москва"}}},
      {dir_ / "large.pdf", {{"f0", "first"}, {"f195", "Ответ"}, {"f106", "да"}, {"f198", "да"}}},
      {dir_ / "large.pdf", {{"f199", "b"}}},
      {dir_ / "nested.pdf", {{"s0.f0", "first"}, {"s19.f194", "x"}, {"s3.f38", "b"}}},
      {testing::fixture_pdf("pdflatex-forms.pdf"), {{"Name", "Alice"}, {"Check", "да"}}},
      {testing::fixture_pdf("libreoffice-form.pdf"), {{"female", "да"}, {"Birthday", "1.1.2000"}}},
  };
  for (const auto& [pdf, fills] : cases) {
    SCOPED_TRACE(pdf.filename().string() + " " + fills.front().name);
    const auto [walked, walked_values] = filled_in_memory(pdf, fills, false);
    const auto [found, found_values] = filled_in_memory(pdf, fills, true);
    ASSERT_EQ(walked.has_value(), found.has_value());
    // Text fields found in the file are filled by the saving, which writes
    // the value each answer carries; the walk types them into the form.
    std::vector<std::string> saved_values = found_values;
    if (walked) {
      ASSERT_EQ(walked->answers.size(), found->answers.size());
      for (std::size_t i = 0; i < walked->answers.size(); ++i) {
        const DrawnAnswer& by_form = walked->answers[i];
        const DrawnAnswer& by_file = found->answers[i];
        EXPECT_EQ(by_form.text, by_file.text);
        EXPECT_EQ(by_form.filled, by_file.filled);
        // An answer from the file run carries a value exactly when the plan filled its field.
        EXPECT_EQ(by_file.value.has_value(), by_file.filled);
        if (!by_file.value) continue;
        for (const FieldFill& fill : fills) {
          if (fill.value != *by_file.value) continue;
          for (std::string& value : saved_values) {
            // The "=" after the name keeps "f1" from patching "f19=...". For example, the answer
            // valued "Ответ" sets the "f195=" entry to that value.
            if (value.starts_with(fill.name + "=")) value = fill.name + "=" + fill.value;
          }
        }
      }
      EXPECT_EQ(walked->needs_state_repair, found->needs_state_repair);
    } else {
      // On failure both runs must report the same message.
      EXPECT_EQ(walked.error().display(), found.error().display());
    }
    EXPECT_EQ(walked_values, saved_values);
  }
}

}  // namespace
}  // namespace tavorin::pdf
