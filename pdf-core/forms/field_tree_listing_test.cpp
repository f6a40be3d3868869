#include "forms/field_tree_listing.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "document/open_file.h"
#include "document/owned_document.h"
#include "files/saved_pdf_objects.h"
#include "files/whole_file.h"
#include "testing/form_pdf.h"
#include "testing/packed_pdf.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

std::string describe(const FormFieldInfo& f) {
  std::string options;
  for (const std::string& option : f.options) options += option + "|";
  return fmt::format("{} req={} kind={} page={} rect=[{} {} {} {}] value={} options={} ro={} ml={} export={}",
                     f.name, f.required, field_kind_name(f.kind), f.page, f.x, f.y, f.width, f.height,
                     f.value.value_or("<none>"), options, f.read_only, f.multiline,
                     f.export_value.value_or("<none>"));
}

struct Listings {
  std::optional<std::vector<FormFieldInfo>> from_file;  // nothing: left to the engine
  std::vector<FormFieldInfo> public_listing;            // list_form_fields
  std::vector<FormFieldInfo> engine;
};

Listings list_every_way(const std::string& path, std::size_t most = kEveryFormField) {
  Listings out;
  auto opened = open_document_file(path, std::nullopt);
  EXPECT_TRUE(opened.has_value()) << path;
  if (!opened) return out;
  const auto bytes = read_regular_file(path);
  EXPECT_TRUE(bytes.has_value());
  out.from_file = list_fields_from_file(*bytes, most, opened->summary.page_count);
  out.public_listing = list_form_fields(*opened->document, most);
  PdfiumLock lock;
  out.engine = list_form_fields_by_engine(lock, opened->document->loaded(), most);
  return out;
}

void expect_same(const std::vector<FormFieldInfo>& ours, const std::vector<FormFieldInfo>& engine) {
  ASSERT_EQ(ours.size(), engine.size());
  for (std::size_t i = 0; i < ours.size(); ++i)
    EXPECT_EQ(describe(ours[i]), describe(engine[i])) << "widget " << i;
}

struct FixtureCase {
  const char* file;
  bool read_from_file;  // false: left to the engine
};

class FieldTreeFixtures : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(FieldTreeFixtures, ListsWhatTheEngineLists) {
  const auto listings = list_every_way(testing::fixture_pdf(GetParam().file).string());
  ASSERT_FALSE(listings.engine.empty());
  EXPECT_EQ(listings.from_file.has_value(), GetParam().read_from_file);
  if (listings.from_file) expect_same(*listings.from_file, listings.engine);
  expect_same(listings.public_listing, listings.engine);
}

INSTANTIATE_TEST_SUITE_P(RealForms, FieldTreeFixtures,
                         ::testing::Values(FixtureCase{"libreoffice-form.pdf", true},
                                           FixtureCase{"pdflatex-forms.pdf", true}));

struct GeneratedCase {
  const char* name;
  std::string (*make)();
};

// A packed file made hybrid: a classic table (listing no object in use)
// and a trailer that points to the cross-reference stream with /XRefStm.
std::string made_hybrid(std::string pdf) {
  const std::size_t end = pdf.rfind("startxref");
  const std::size_t stream = std::stoull(pdf.substr(end + 10));
  const std::size_t root = pdf.rfind("/Root ");
  const std::string root_entry = pdf.substr(root, pdf.find(" R", root) + 2 - root);
  const std::string size =
      pdf.substr(pdf.rfind("/Size "), pdf.find(" /W", pdf.rfind("/Size ")) - pdf.rfind("/Size "));
  pdf.resize(end);
  const std::size_t table = pdf.size();
  pdf +=
      fmt::format("xref\n0 1\n0000000000 65535 f\r\ntrailer\n<< {} {} /XRefStm {} >>\nstartxref\n{}\n%%EOF\n",
                  size, root_entry, stream, table);
  return pdf;
}

class FieldTreeGenerated : public ::testing::TestWithParam<GeneratedCase> {};

TEST_P(FieldTreeGenerated, ListsWhatTheEngineListsFromTheFile) {
  testing::TempDir dir;
  const auto path = dir / "form.pdf";
  testing::write_file(path, GetParam().make());
  const auto listings = list_every_way(path.string());
  ASSERT_TRUE(listings.from_file.has_value());
  ASSERT_FALSE(listings.engine.empty());
  expect_same(*listings.from_file, listings.engine);
  expect_same(listings.public_listing, listings.engine);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, FieldTreeGenerated,
    ::testing::Values(
        GeneratedCase{"hand_made", [] { return testing::make_form_pdf(); }},
        GeneratedCase{"text_fields", [] { return testing::make_text_fields_pdf().pdf; }},
        GeneratedCase{"large", [] { return testing::make_large_form_pdf(2300); }},
        GeneratedCase{"nested", [] { return testing::make_nested_form_pdf(2300); }},
        GeneratedCase{"hand_made_packed",
                      [] { return testing::packed_in_object_streams(testing::make_form_pdf(), 3); }},
        GeneratedCase{"nested_packed",
                      [] { return testing::packed_in_object_streams(testing::make_nested_form_pdf(2300)); }},
        GeneratedCase{"nested_hybrid",
                      [] {
                        return made_hybrid(
                            testing::packed_in_object_streams(testing::make_nested_form_pdf(130)));
                      }}),
    [](const auto& test) { return std::string(test.param.name); });

// A widget on a page whose MediaBox and CropBox come from the page tree and
// do not start at 0 0: placed from the visible area's corner, as the engine
// listing places it.
TEST(FieldTreeListing, PageBoxesInheritedFromThePageTreePlaceTheWidgets) {
  testing::TempDir dir;
  testing::write_file(dir / "form.pdf",
                      testing::assemble_pdf({
                          "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /DA (/Helv 0 Tf 0 g) "
                          "/DR << /Font << /Helv 6 0 R >> >> >> >>",
                          "<< /Type /Pages /Kids [5 0 R] /Count 1 /MediaBox [50 60 662 852] >>",
                          "<< /Type /Page /Parent 5 0 R /Resources << >> /Annots [4 0 R] >>",
                          "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (old) /DA (/Helv 12 Tf 0 g) "
                          "/Rect [100 700 300 720] /P 3 0 R /F 4 >>",
                          "<< /Type /Pages /Parent 2 0 R /Kids [3 0 R] /Count 1 /CropBox [70 90 600 800] >>",
                          "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                      }));
  const auto listings = list_every_way((dir / "form.pdf").string());
  ASSERT_TRUE(listings.from_file.has_value());
  ASSERT_EQ(listings.from_file->size(), 1u);
  EXPECT_EQ((*listings.from_file)[0].x, 30);
  EXPECT_EQ((*listings.from_file)[0].y, 610);
  expect_same(*listings.from_file, listings.engine);
}

TEST(FieldTreeListing, NestedFieldsTakeTheirParentsNamesTypesAndFlags) {
  testing::TempDir dir;
  testing::write_file(dir / "nested.pdf", testing::make_nested_form_pdf(20));
  const auto listings = list_every_way((dir / "nested.pdf").string());
  ASSERT_TRUE(listings.from_file.has_value());
  const auto& fields = *listings.from_file;
  ASSERT_EQ(fields.size(), static_cast<std::size_t>(testing::nested_form_widgets(20)));
  EXPECT_EQ(fields[0].name, "s0.f0");
  EXPECT_EQ(fields[0].kind, FieldKind::Text);
  EXPECT_TRUE(fields[0].required);
  EXPECT_EQ(fields[0].value, "answer 0");
  EXPECT_EQ(fields[4].name, "s0.f4");  // the first of two widgets of one field
  EXPECT_EQ(fields[5].name, "s0.f4");
  EXPECT_EQ(fields[5].value, "answer 4");
  const FormFieldInfo& group_b = fields[10];
  EXPECT_EQ(group_b.name, "s0.f8");
  EXPECT_EQ(group_b.kind, FieldKind::Radio);
  EXPECT_EQ(group_b.value, "да");
  EXPECT_EQ(group_b.export_value, "b");
  const FormFieldInfo& combo = fields[11];
  EXPECT_EQ(combo.name, "s0.f9");
  EXPECT_EQ(combo.kind, FieldKind::ComboBox);
  EXPECT_EQ(combo.options, (std::vector<std::string>{"Икс", "b", "c"}));
  EXPECT_EQ(combo.value, "b");
  EXPECT_EQ(fields[12].name, "s1.f10");
}

TEST(FieldTreeListing, StopsAtTheCapInPageOrder) {
  testing::TempDir dir;
  testing::write_file(dir / "nested.pdf", testing::make_nested_form_pdf(300));
  const auto listings = list_every_way((dir / "nested.pdf").string(), 100);
  ASSERT_TRUE(listings.from_file.has_value());
  ASSERT_EQ(listings.from_file->size(), 100u);
  expect_same(*listings.from_file, listings.engine);
}

// A page with widgets of the fields written in `objects` (numbered from 4:
// 1 catalog, 2 pages, 3 page), `widgets` listing the page's annotations.
std::string hostile_form(const std::string& fields, const std::string& annots,
                         const std::vector<std::string>& objects) {
  std::vector<std::string> all = {
      fmt::format("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [{}] >> >>", fields),
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      fmt::format("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [{}] >>", annots)};
  all.insert(all.end(), objects.begin(), objects.end());
  return testing::assemble_pdf(all);
}

std::span<const std::uint8_t> bytes_of(const std::string& pdf) {
  return {reinterpret_cast<const std::uint8_t*>(pdf.data()), pdf.size()};
}

std::optional<std::vector<FormFieldInfo>> from_bytes(const std::string& pdf) {
  return list_fields_from_file(bytes_of(pdf), kEveryFormField, 1);
}

TEST(FieldTreeListing, HostileTreesAnswerWithoutLooping) {
  const std::string widget = "/Type /Annot /Subtype /Widget /Rect [0 0 10 10]";
  // Kids that lead back up, twice over at every level (the engine's own
  // walk of such a tree would double at each of its 32 levels).
  const auto kids_cycle = hostile_form("4 0 R", "6 0 R",
                                       {"<< /T (a) /FT /Tx /Kids [5 0 R 5 0 R] >>",
                                        "<< /T (b) /FT /Tx /Parent 4 0 R /Kids [4 0 R 4 0 R 6 0 R] >>",
                                        fmt::format("<< {} /T (c) /Parent 5 0 R >>", widget)});
  // Parents that lead back down.
  const auto parent_cycle = hostile_form(
      "4 0 R", "4 0 R",
      {fmt::format("<< {} /T (a) /FT /Tx /Parent 5 0 R >>", widget), "<< /T (b) /Parent 4 0 R >>"});
  // Fields nested far deeper than any form.
  std::vector<std::string> deep;
  constexpr int kLevels = 5000;
  for (int level = 0; level < kLevels; ++level) {
    deep.push_back(level + 1 < kLevels
                       ? fmt::format("<< /T (n{}) /FT /Tx {} /Kids [{} 0 R] >>", level,
                                     level ? fmt::format("/Parent {} 0 R", level + 3) : "", level + 5)
                       : fmt::format("<< {} /T (leaf) /Parent {} 0 R >>", widget, level + 3));
  }
  const auto deep_form = hostile_form("4 0 R", fmt::format("{} 0 R", kLevels + 3), deep);
  // A field and a widget that are missing, and a page entry that is no dictionary.
  const auto missing = hostile_form("99 0 R 4 0 R", fmt::format("4 0 R 98 0 R 5 0 R"),
                                    {fmt::format("<< {} /T (kept) /FT /Tx /V (v) >>", widget),
                                     fmt::format("<< {} /T (after) /FT /Tx >>", widget)});

  const auto cycle_fields = from_bytes(kids_cycle);
  ASSERT_TRUE(cycle_fields.has_value());
  ASSERT_EQ(cycle_fields->size(), 1u);
  EXPECT_EQ((*cycle_fields)[0].name, "a.b.c");

  const auto parent_fields = from_bytes(parent_cycle);
  ASSERT_TRUE(parent_fields.has_value());
  ASSERT_EQ(parent_fields->size(), 1u);
  EXPECT_EQ((*parent_fields)[0].name, "b.a");

  // The widget below the engine's 32 levels is no field of the tree; too
  // long a chain of parents names nothing, so the widget is skipped.
  const auto deep_fields = from_bytes(deep_form);
  ASSERT_TRUE(deep_fields.has_value());
  EXPECT_TRUE(deep_fields->empty());

  // The engine stops at the page entry it cannot open.
  const auto missing_fields = from_bytes(missing);
  ASSERT_TRUE(missing_fields.has_value());
  ASSERT_EQ(missing_fields->size(), 1u);
  EXPECT_EQ((*missing_fields)[0].value, "v");
}

TEST(FieldTreeListing, WhatTheReaderCannotFollowIsLeftToTheEngine) {
  const std::string widget = "/Type /Annot /Subtype /Widget /Rect [0 0 10 10]";
  // A check box group choosing its buttons by option index.
  EXPECT_FALSE(
      from_bytes(
          hostile_form("4 0 R", "4 0 R",
                       {fmt::format("<< {} /T (a) /FT /Btn /Opt [(x)] /AS /Off /Parent 5 0 R >>", widget),
                        "<< /T (g) /FT /Btn /Opt [(x)] >>"}))
          .has_value());
  // An encrypted file.
  auto encrypted = hostile_form("4 0 R", "4 0 R", {fmt::format("<< {} /T (a) /FT /Tx >>", widget)});
  encrypted.replace(encrypted.rfind("/Root 1 0 R"), 11, "/Root 1 0 R /Encrypt 1 0 R");
  EXPECT_FALSE(from_bytes(encrypted).has_value());
  // A table pointing beside the fields' objects, which the engine finds by
  // reading the file over: its listing stands.
  auto shifted = hostile_form("4 0 R", "4 0 R", {fmt::format("<< {} /T (a) /FT /Tx /V (v) >>", widget)});
  shifted.insert(shifted.find("4 0 obj"), "% moved\n");
  EXPECT_FALSE(from_bytes(shifted).has_value());
  testing::TempDir dir;
  testing::write_file(dir / "shifted.pdf", shifted);
  const auto listings = list_every_way((dir / "shifted.pdf").string());
  ASSERT_EQ(listings.engine.size(), 1u);
  expect_same(listings.public_listing, listings.engine);
  // Page counts that disagree with the engine's.
  const auto one_page = hostile_form("4 0 R", "4 0 R", {fmt::format("<< {} /T (a) /FT /Tx >>", widget)});
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(one_page.data()), one_page.size());
  EXPECT_FALSE(list_fields_from_file(bytes, kEveryFormField, 2).has_value());
}

// `written` replaced by `with`, padded with spaces to keep every offset.
void replace_in_place(std::string& pdf, std::string_view written, std::string with) {
  const std::size_t at = pdf.find(written);
  ASSERT_NE(at, std::string::npos) << written;
  ASSERT_LE(with.size(), written.size());
  with.resize(written.size(), ' ');
  pdf.replace(at, written.size(), with);
}

// After the key `key` of the cross-reference stream's dictionary (the file's
// last object, so nothing after its start moves).
void add_to_cross_references(std::string& pdf, const std::string& entry) {
  pdf.insert(pdf.rfind("/Type /XRef") + 11, " " + entry);
}

std::uint64_t number_after(const std::string& pdf, std::string_view key, bool last = false) {
  const std::size_t at = (last ? pdf.rfind(key) : pdf.find(key)) + key.size();
  return std::stoull(pdf.substr(at, 20));
}

struct SpoiledCase {
  const char* name;
  void (*spoil)(std::string& pdf);
};

class SpoiledCrossReferences : public ::testing::TestWithParam<SpoiledCase> {};

// Cross-reference and object streams that lie: the file reader refuses
// them (the engine lists such a form, as far as it can read it), without
// crashing, looping or allocating what the numbers claim.
TEST_P(SpoiledCrossReferences, AreLeftToTheEngine) {
  std::string pdf = testing::packed_in_object_streams(testing::make_nested_form_pdf(60));
  ASSERT_TRUE(from_bytes(pdf).has_value());
  // The other users of the file reader append classic tables: they do not read it.
  ASSERT_FALSE(SavedPdf::read(bytes_of(pdf)).has_value());
  GetParam().spoil(pdf);
  EXPECT_FALSE(from_bytes(pdf).has_value());
  testing::TempDir dir;
  testing::write_file(dir / "spoiled.pdf", pdf);
  auto opened = open_document_file((dir / "spoiled.pdf").string(), std::nullopt);
  if (!opened) return;
  const auto listed = list_form_fields(*opened->document, kEveryFormField);
  PdfiumLock lock;
  expect_same(listed, list_form_fields_by_engine(lock, opened->document->loaded(), kEveryFormField));
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, SpoiledCrossReferences,
    ::testing::Values(
        SpoiledCase{"width_over_eight",
                    [](std::string& pdf) { replace_in_place(pdf, "/W [1 4 2]", "/W [1 9 2]"); }},
        SpoiledCase{"index_past_size",
                    [](std::string& pdf) {
                      add_to_cross_references(pdf,
                                              fmt::format("/Index [0 {}]", number_after(pdf, "/Size ") + 5));
                    }},
        SpoiledCase{"previous_loop",
                    [](std::string& pdf) {
                      add_to_cross_references(
                          pdf, fmt::format("/Prev {}", number_after(pdf, "startxref\n", true)));
                    }},
        SpoiledCase{"rows_do_not_divide",
                    [](std::string& pdf) {
                      // Rows of 8 bytes (a tag and 7) read as rows of `columns` + 1 that do not fill the
                      // data.
                      const std::uint64_t data = 8 * number_after(pdf, "/Size ");
                      int columns = 8;
                      while (data % (columns + 1) == 0) ++columns;
                      replace_in_place(pdf, "/Columns 7 ", fmt::format("/Columns {}", columns));
                    }},
        SpoiledCase{"count_lies", [](std::string& pdf) { replace_in_place(pdf, "/N 40", "/N 99"); }},
        SpoiledCase{"first_lies",
                    [](std::string& pdf) {
                      replace_in_place(pdf, fmt::format("/First {}", number_after(pdf, "/First ")),
                                       "/First 3");
                    }}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tavorin::pdf
