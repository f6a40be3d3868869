// What a save keeps as the source wrote it: numbers, names and object
// streams, whether the plan only keeps the pages (the file is put together
// without the engine) or turns one (the engine writes it), and annotations
// written as objects of their own. Read back with our reader of packed
// files, qpdf and poppler.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "compose/save_plan.h"
#include "files/pdf_syntax.h"
#include "files/saved_pdf_objects.h"
#include "testing/peer_readers.h"
#include "testing/plan_saving.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;

struct Route {
  const char* name;
  std::uint16_t turn;  // 0: the pages only; 90: a page the engine writes
};
constexpr Route kRoutes[] = {{"pages only", 0}, {"turned", 90}};

EditPlan plan_of(std::uint32_t pages, std::uint16_t turn) {
  EditPlan plan = testing::whole_document_plan(pages);
  for (PlannedPage& page : plan.pages) page.rotation_deg = turn;
  return plan;
}

// Every object of the saved file, found by a value it holds.
std::vector<PdfObject> objects_with(const SavedPdf& file, std::string_view key) {
  std::vector<PdfObject> found;
  for (const std::uint32_t number : file.numbers_in_use()) {
    auto object = file.object(number);
    if (object && object->value.find(key)) found.push_back(std::move(*object));
  }
  return found;
}

// `text` with each run of spaces as one (numbers shortened where they lie
// are padded with spaces).
std::string collapsed(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c != ' ' || out.empty() || out.back() != ' ') out += c;
  }
  return out;
}

struct Saved {
  std::vector<std::uint8_t> bytes;
  std::optional<SavedPdf> file;
};

// Saves `source` by `plan` into `target` and reads it back.
void save_and_read(const fs::path& source, const EditPlan& plan, const fs::path& target, Saved& saved) {
  auto done = testing::save_plan_of(source, plan, target);
  ASSERT_TRUE(done.has_value()) << done.error().display();
  saved.bytes = testing::read_bytes(target);
  saved.file = SavedPdf::read(saved.bytes, CrossReferences::TablesAndStreams);
  ASSERT_TRUE(saved.file.has_value());
}

TEST(SavePlanKeepsWritten, Type3FontMatrixAndPageBoxesKeepTheirNumbers) {
  testing::TempDir dir;
  for (const Route& route : kRoutes) {
    SCOPED_TRACE(route.name);
    // matplotlib writes its Type3 fonts with /FontMatrix [0.001 0 0 0.001 0 0]:
    // written 0.00100000005 the glyphs grow and the text moves in poppler.
    Saved saved;
    save_and_read(testing::fixture_pdf("matplotlib-type3.pdf"), plan_of(1, route.turn), dir / "type3.pdf",
                  saved);
    const auto fonts = objects_with(*saved.file, "FontMatrix");
    ASSERT_EQ(fonts.size(), 1u);
    const std::string matrix = collapsed(saved.file->text_of(*fonts[0].value.find("FontMatrix")));
    EXPECT_NE(matrix.find("0.001 0 0 0.001 0 0"), std::string::npos) << matrix;
    EXPECT_EQ(testing::qpdf_problems(dir / "type3.pdf"), "");
    if (route.turn == 0) {
      EXPECT_EQ(testing::text_with_poppler(dir / "type3.pdf"),
                testing::text_with_poppler(testing::fixture_pdf("matplotlib-type3.pdf")));
    }

    // ReportLab's A4 page: 595.2756 841.8898, written 595.27557 841.88977.
    save_and_read(testing::fixture_pdf("reportlab-hash-form.pdf"), plan_of(1, route.turn), dir / "a4.pdf",
                  saved);
    const auto pages = objects_with(*saved.file, "MediaBox");
    ASSERT_EQ(pages.size(), 1u);
    const std::string box = collapsed(saved.file->text_of(*pages[0].value.find("MediaBox")));
    EXPECT_NE(box.find("595.2756 841.8898"), std::string::npos) << box;
  }
}

TEST(SavePlanKeepsWritten, NamesHoldingAHashKeepTheirBytes) {
  // ReportLab names its form /FormXob.#23logo (bytes FormXob.#logo); written
  // /FormXob.#logo, other readers take #lo for an escape and the page
  // draws no form.
  const fs::path source = testing::fixture_pdf("reportlab-hash-form.pdf");
  const auto drawn_before = testing::render_with_poppler(source, 0);
  ASSERT_TRUE(drawn_before.has_value());
  testing::TempDir dir;
  for (const Route& route : kRoutes) {
    SCOPED_TRACE(route.name);
    Saved saved;
    save_and_read(source, plan_of(1, route.turn), dir / "named.pdf", saved);
    const auto pages = objects_with(*saved.file, "MediaBox");
    ASSERT_EQ(pages.size(), 1u);
    const auto resources = dictionary_of(*saved.file, pages[0].value.find("Resources"));
    ASSERT_TRUE(resources.has_value());
    const auto forms = dictionary_of(*saved.file, resources->find("XObject"));
    ASSERT_TRUE(forms.has_value());
    ASSERT_EQ(forms->entries.size(), 1u);
    EXPECT_EQ(forms->entries[0].first, "FormXob.#23logo");
    EXPECT_EQ(decoded_pdf_name(forms->entries[0].first), "FormXob.#logo");
    if (route.turn == 0) {
      const auto drawn = testing::render_with_poppler(dir / "named.pdf", 0);
      ASSERT_TRUE(drawn.has_value());
      EXPECT_EQ(drawn->rgb, drawn_before->rgb);
    }
  }
}

TEST(SavePlanKeepsWritten, ObjectStreamsAreKeptOrMadeAnew) {
  // Pages of Debian's gnuplot manual with their objects in object streams:
  // written without them, a save grew the manual by two thirds.
  const fs::path source = testing::fixture_pdf("gnuplot-manual-pages.pdf");
  const auto source_size = fs::file_size(source);
  testing::TempDir dir;
  for (const Route& route : kRoutes) {
    SCOPED_TRACE(route.name);
    Saved saved;
    save_and_read(source, plan_of(9, route.turn), dir / "packed.pdf", saved);
    EXPECT_TRUE(saved.file->packs_objects());
    EXPECT_LE(static_cast<double>(saved.bytes.size()), 1.05 * static_cast<double>(source_size));
    EXPECT_EQ(testing::qpdf_problems(dir / "packed.pdf"), "");
    // Our own later readers find every page.
    EXPECT_EQ(objects_with(*saved.file, "MediaBox").size(), 9u);
    if (route.turn == 0) {
      EXPECT_EQ(testing::text_with_poppler(dir / "packed.pdf"), testing::text_with_poppler(source));
    }
  }
}

TEST(SavePlanKeepsWritten, AnnotationsAreIndirectObjects) {
  EditPlan plan = testing::whole_document_plan(4);
  Annotation note;
  note.kind = AnnotationKind::Note;
  note.x = 0.5f;
  note.y = 0.5f;
  note.contents = "note";
  Annotation square;
  square.kind = AnnotationKind::Square;
  square.page = 1;
  square.x = square.y = 0.2f;
  square.width = square.height = 0.3f;
  plan.annotations = {note, square};
  testing::TempDir dir;
  Saved saved;
  save_and_read(testing::fixture_pdf("pdflatex-4-pages.pdf"), plan, dir / "annotated.pdf", saved);
  EXPECT_EQ(testing::qpdf_problems(dir / "annotated.pdf"), "");
  std::size_t annotations = 0;
  for (const PdfObject& page : objects_with(*saved.file, "Annots")) {
    const PdfValue* annots = page.value.find("Annots");
    ASSERT_EQ(annots->kind, PdfValue::Kind::Array);
    for (const PdfValue& item : annots->items) {
      ASSERT_EQ(item.kind, PdfValue::Kind::Reference);
      const auto annotation = saved.file->object(item.object);
      ASSERT_TRUE(annotation.has_value());
      EXPECT_TRUE(annotation->value.find("Subtype"));
      ++annotations;
    }
  }
  EXPECT_EQ(annotations, 2u);
}

}  // namespace
}  // namespace tavorin::pdf
