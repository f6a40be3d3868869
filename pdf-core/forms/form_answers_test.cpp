// Form answers in any script, read back after saving by this program and
// by other readers.
#include <gtest/gtest.h>

#include <algorithm>

#include "compose/save_plan.h"
#include "document/open_file.h"
#include "forms/form_field_listing.h"
#include "testing/form_pdf.h"
#include "testing/peer_readers.h"
#include "testing/plan_saving.h"
#include "testing/test_support.h"
#include "text/code_points.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;

std::string without_white_space(std::string_view text) {
  std::u32string out;
  for (const char32_t c : text::decode_utf8(text)) {
    if (!text::is_white_space(c)) out += c;
  }
  return text::encode_utf8(out);
}

std::optional<std::string> value_of(const fs::path& pdf, std::string_view name) {
  auto opened = open_document_file(pdf.string(), std::nullopt);
  if (!opened) return std::nullopt;
  PdfiumLock lock;
  for (const FormFieldInfo& field : list_form_fields_by_engine(lock, opened->document->loaded())) {
    if (field.name == name) return field.value;
  }
  return std::nullopt;
}

// Pixels darker than the field's background and border colours inside the
// field's box (its border left out), as a reader drew the page at 72 dpi.
int ink_in(const std::optional<testing::RgbImage>& page, const float* rect) {
  if (!page) return -1;
  int ink = 0;
  for (int x = static_cast<int>(rect[0]) + 3; x < static_cast<int>(rect[2]) - 3; ++x) {
    for (int y = static_cast<int>(792 - rect[3]) + 3; y < static_cast<int>(792 - rect[1]) - 3; ++y) {
      const std::size_t at = (static_cast<std::size_t>(y) * page->width + x) * 3;
      if (page->rgb[at] < 110 && page->rgb[at + 1] < 110) ++ink;
    }
  }
  return ink;
}

struct Field {
  const char* form;  // a fixture, or "" for the hand-made text fields
  const char* name;
  const float* rect;
  bool multiline;
};

constexpr float kLatexName[4] = {182.2f, 650.7f, 269.2f, 668.2f};

bool holds_text(const std::string& extracted, std::string_view text) {
  return without_white_space(extracted).find(without_white_space(text)) != std::string::npos;
}

TEST(FormAnswers, ShowInEveryReaderWhateverTheirScript) {
  testing::TempDir dir;
  const fs::path built = dir / "fields.pdf";
  testing::write_file(built, testing::make_text_fields_pdf().pdf);
  const Field fields[] = {
      {"pdflatex-forms.pdf", "Name", kLatexName, false},
      {"", "line", testing::TextFieldsForm::kLine, false},
      {"", "notes", testing::TextFieldsForm::kNotes, true},
  };
  const std::pair<const char*, std::string> answers[] = {
      {"Latin", "Ivanova Anna Sergeevna"}, {"Cyrillic", "Иванова Анна Сергеевна"},
      {"Greek", "Αναστασία Παπαδοπούλου"}, {"CJK", "王小明 北京市海淀区"},
      {"mixed", "Anna Анна Άννα 安娜"},
  };
  for (const Field& field : fields) {
    for (const auto& [script, answer] : answers) {
      SCOPED_TRACE(std::string(field.name) + ", " + script);
      // Several lines: a line break, and a line long enough to wrap.
      const std::string value =
          field.multiline ? answer + "\n" + answer + " " + answer + " " + answer : answer;
      const fs::path source = *field.form ? testing::fixture_pdf(field.form) : built;
      const fs::path saved = dir / "saved.pdf";
      EditPlan plan = testing::whole_document_plan(1);
      plan.fills = {{field.name, value}};
      auto done = testing::save_plan_of(source, plan, saved);
      ASSERT_TRUE(done.has_value()) << done.error().display();
      EXPECT_EQ(testing::qpdf_problems(saved), "");

      // This program: the value, and the answer drawn.
      EXPECT_EQ(value_of(saved, field.name), value);
      EXPECT_GT(ink_in(testing::render_with_engine(saved, 0, 72), field.rect), 30);
      // Poppler and MuPDF draw it and read its text.
      EXPECT_EQ(testing::poppler_complaints(saved), "");
      EXPECT_GT(ink_in(testing::render_with_poppler(saved, 0, 72), field.rect), 30);
      EXPECT_GT(ink_in(testing::render_with_mupdf(saved, 0, 72), field.rect), 30);
      EXPECT_TRUE(holds_text(testing::text_with_poppler(saved), value));
      EXPECT_TRUE(holds_text(testing::text_with_mupdf(saved), value));

      // The field names the embedded font, the form holds it, and readers
      // are no longer asked to draw the fields themselves.
      const std::string readable = testing::qpdf_readable(saved);
      EXPECT_NE(readable.find("/DA (/TvAnswer"), std::string::npos);
      EXPECT_NE(readable.find("/TvAnswer "), readable.rfind("/TvAnswer "));
      EXPECT_EQ(readable.find("/NeedAppearances"), std::string::npos);
      EXPECT_EQ(readable.find("/TavorinAnswer"), std::string::npos);
    }
  }
}

// A form that asks readers to draw its fields stops asking once saved: the
// answers it already held are drawn too, in fonts that show them.
TEST(FormAnswers, AnswersTheFormLeftToReadersAreDrawnToo) {
  testing::TempDir dir;
  testing::write_file(dir / "fields.pdf", testing::make_text_fields_pdf().pdf);
  EditPlan plan = testing::whole_document_plan(1);
  plan.fills = {{"line", "Anna"}};
  ASSERT_TRUE(testing::save_plan_of(dir / "fields.pdf", plan, dir / "saved.pdf").has_value());
  const fs::path saved = dir / "saved.pdf";
  EXPECT_EQ(value_of(saved, "city"), "Москва");
  EXPECT_GT(ink_in(testing::render_with_engine(saved, 0, 72), testing::TextFieldsForm::kCity), 30);
  EXPECT_GT(ink_in(testing::render_with_poppler(saved, 0, 72), testing::TextFieldsForm::kCity), 30);
  EXPECT_TRUE(holds_text(testing::text_with_poppler(saved), "Москва"));
  EXPECT_TRUE(holds_text(testing::text_with_mupdf(saved), "Москва"));
  EXPECT_EQ(testing::qpdf_readable(saved).find("/NeedAppearances"), std::string::npos);
}

// LibreOffice asks readers to draw its fields and writes their appearances
// empty: answers already in the form stay for readers to draw while one
// other answer is saved.
TEST(FormAnswers, AnswersWhoseAppearanceShowsNothingStayForReadersToDraw) {
  testing::TempDir dir;
  EditPlan plan = testing::whole_document_plan(1);
  plan.fills = {{"Last Name", "Иванов"}};
  ASSERT_TRUE(testing::save_plan_of(testing::fixture_pdf("libreoffice-form.pdf"), plan, dir / "saved.pdf")
                  .has_value());
  const std::string shown = testing::text_with_poppler(dir / "saved.pdf");
  EXPECT_TRUE(holds_text(shown, "Alice")) << shown;
  EXPECT_TRUE(holds_text(shown, "Bob")) << shown;
  EXPECT_EQ(value_of(dir / "saved.pdf", "Last Name"), "Иванов");
  EXPECT_TRUE(holds_text(shown, "Иванов")) << shown;
}

// Where the form draws its own fields, only the filled answer is drawn
// anew; the marks that tell the saving which widgets to draw never stay in
// the file.
TEST(FormAnswers, OtherFieldsKeepTheirOwnAppearance) {
  testing::TempDir dir;
  testing::write_file(dir / "form.pdf", testing::make_form_pdf());
  EditPlan plan = testing::whole_document_plan(1);
  plan.fills = {{"agree", "да"}, {"name", "Пётр"}};
  ASSERT_TRUE(testing::save_plan_of(dir / "form.pdf", plan, dir / "saved.pdf").has_value());
  const std::string readable = testing::qpdf_readable(dir / "saved.pdf");
  EXPECT_EQ(readable.find("/TavorinAnswer"), std::string::npos);
  // "locked" (read-only, "fixed") keeps its default appearance; "name" takes the embedded font.
  EXPECT_NE(readable.find("/DA (/TvAnswer"), std::string::npos);
  EXPECT_NE(readable.find("/DA (/Helv 12 Tf 0 g)"), std::string::npos);
  EXPECT_TRUE(holds_text(testing::text_with_poppler(dir / "saved.pdf"), "Пётр"));
}

}  // namespace
}  // namespace tavorin::pdf
