// The document around the saved pages follows them: a page left out takes
// its fields and answers along, merged forms and outlines join, page labels
// are those of the pages where they came from, and a page used again shares
// its fonts and pictures.
#include "compose/save_plan.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <stdexcept>

#include "document/open_file.h"
#include "forms/form_field_listing.h"
#include "navigation/outline.h"
#include "testing/pdf_builder.h"
#include "testing/peer_readers.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;
using testing::fixture_pdf;

class SavePlanStructure : public ::testing::Test {
 protected:
  void open_source(std::uint32_t id, const fs::path& path) {
    auto opened = open_document_file(path.string(), std::nullopt);
    // Thrown, not expected: the test cannot go on without its source (gtest reports it).
    if (!opened) throw std::runtime_error(opened.error().display());
    owned_.push_back(std::move(opened->document));
    sources_[id] = owned_.back().get();
  }

  fs::path save(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& pages, const std::string& name,
                SavedPlan* saved_plan = nullptr, std::vector<FieldFill> fills = {}) {
    EditPlan plan;
    for (auto [source, index] : pages) plan.pages.push_back({source, index, 0});
    plan.fills = std::move(fills);
    const fs::path target = dir_ / name;
    auto saved = save_edit_plan(plan, sources_, {}, target.string());
    EXPECT_TRUE(saved) << saved.error().display();
    if (saved && saved_plan) *saved_plan = *saved;
    EXPECT_EQ(testing::qpdf_problems(target), "") << name;
    EXPECT_EQ(testing::poppler_complaints(target), "") << name;
    return target;
  }

  testing::TempDir dir_;
  std::vector<std::unique_ptr<OwnedDocument>> owned_;
  SourceMap sources_;
};

// Full names of the fields qpdf finds, in its order.
std::vector<std::string> qpdf_fields(const fs::path& path) {
  const auto read = nlohmann::json::parse(testing::qpdf_json(path, "acroform"));
  std::vector<std::string> names;
  for (const auto& field : read["acroform"]["fields"]) names.push_back(field["fullname"]);
  return names;
}

// Full names our own form listing gives the reopened file.
std::vector<std::string> listed_fields(const fs::path& path) {
  auto opened = open_document_file(path.string(), std::nullopt);
  std::vector<std::string> names;
  if (!opened) return names;
  for (const FormFieldInfo& field : list_form_fields(*opened->document)) names.push_back(field.name);
  return names;
}

std::size_t qpdf_bookmarks(const fs::path& path) {
  const auto read = nlohmann::json::parse(testing::qpdf_json(path, "outlines"));
  std::function<std::size_t(const nlohmann::json&)> count = [&](const nlohmann::json& items) {
    std::size_t n = 0;
    for (const auto& item : items) n += 1 + count(item["kids"]);
    return n;
  };
  return count(read["outlines"]);
}

// Each page's label as qpdf reads it: style and number ("r1", "D2").
std::vector<std::string> qpdf_labels(const fs::path& path) {
  const auto read = nlohmann::json::parse(testing::qpdf_json(path, "pages"));
  std::vector<std::string> labels;
  for (const auto& page : read["pages"]) {
    const auto& label = page["label"];
    if (label.is_null()) {
      labels.push_back("");
      continue;
    }
    const std::string style = label.contains("/S") ? label["/S"].get<std::string>().substr(1) : "";
    labels.push_back(style + std::to_string(label.value("/St", 1)));
  }
  return labels;
}

TEST_F(SavePlanStructure, APageLeftOutTakesItsFieldsAndAnswersAlong) {
  // A filled form joined with another file, then saved without the form's page.
  open_source(1, fixture_pdf("libreoffice-form.pdf"));
  open_source(2, fixture_pdf("pdflatex-4-pages.pdf"));
  const fs::path joined = save({{1, 0}, {2, 0}}, "joined.pdf");
  // The answers as written: "Alice" and "Bob" in UTF-16.
  const std::string alice = "0041006c006900630065", bob = "0042006f0062";
  ASSERT_NE(testing::qpdf_readable(joined).find(alice), std::string::npos);
  open_source(3, joined);
  const fs::path without = save({{3, 1}}, "without.pdf");
  EXPECT_EQ(qpdf_fields(without), std::vector<std::string>{});
  EXPECT_EQ(listed_fields(without), std::vector<std::string>{});
  const std::string written = testing::qpdf_readable(without);
  EXPECT_EQ(written.find(alice), std::string::npos);
  EXPECT_EQ(written.find(bob), std::string::npos);
  EXPECT_EQ(written.find("/Widget"), std::string::npos);
}

TEST_F(SavePlanStructure, MergedFormsAreOneFormWithEveryField) {
  open_source(1, fixture_pdf("libreoffice-form.pdf"));
  open_source(2, fixture_pdf("pdflatex-forms.pdf"));
  open_source(3, fixture_pdf("pdflatex-4-pages.pdf"));
  const std::vector<std::string> office = qpdf_fields(fixture_pdf("libreoffice-form.pdf"));
  const std::vector<std::string> latex = qpdf_fields(fixture_pdf("pdflatex-forms.pdf"));
  ASSERT_FALSE(office.empty());
  ASSERT_FALSE(latex.empty());
  struct Case {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pages;
    std::size_t fields;
  };
  for (const Case& merge : {Case{{{1, 0}, {2, 0}}, office.size() + latex.size()},
                            Case{{{3, 0}, {2, 0}}, latex.size()},  // a plain file, then a form
                            Case{{{2, 0}, {1, 0}, {3, 1}}, office.size() + latex.size()}}) {
    const fs::path merged = save(merge.pages, "merged.pdf");
    EXPECT_EQ(qpdf_fields(merged).size(), merge.fields);
    auto listed = listed_fields(merged);
    std::sort(listed.begin(), listed.end());
    listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
    auto expected = qpdf_fields(merged);
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    EXPECT_EQ(listed, expected);
  }
}

TEST_F(SavePlanStructure, AFormPageUsedTwiceGetsFieldsOfItsOwnAndTellsTheRenames) {
  open_source(1, fixture_pdf("pdflatex-forms.pdf"));
  SavedPlan saved;
  const fs::path twice = save({{1, 0}, {1, 0}}, "twice.pdf", &saved);
  const std::vector<std::string> fields = qpdf_fields(twice);
  const std::set<std::string> distinct(fields.begin(), fields.end());
  EXPECT_EQ(fields.size(), 2 * qpdf_fields(fixture_pdf("pdflatex-forms.pdf")).size());
  EXPECT_EQ(distinct.size(), fields.size());
  EXPECT_EQ(saved.renamed_fields.size(), fields.size() / 2);
}

TEST_F(SavePlanStructure, AFieldUnderALongParentChainIsRenamedAtItsTopOnly) {
  // A text field whose widget lies under 300 parent fields, each the only
  // kid of the next: the page used twice gives the second copy's topmost
  // field the new name, every field below keeping its own.
  constexpr int kDepth = 300;
  testing::PdfBuilder pdf;
  const int widget = pdf.reserve();
  std::vector<int> parents;
  for (int i = 0; i < kDepth; ++i) parents.push_back(pdf.reserve());
  testing::BuiltPage page;
  page.content = "BT /F1 12 Tf 72 700 Td (Deep field) Tj ET";
  page.extra = fmt::format("/Annots [{} 0 R]", widget);
  const auto tree = testing::add_page_tree(
      pdf, {page}, fmt::format("/AcroForm << /Fields [{} 0 R] /DA (/Helv 0 Tf 0 g) >>", parents.back()));
  pdf.set(widget, fmt::format("<< /Type /Annot /Subtype /Widget /FT /Tx /T (leaf) /V (answer) "
                              "/Rect [72 600 300 630] /P {} 0 R /Parent {} 0 R >>",
                              tree.page_numbers[0], parents[0]));
  std::string name = "leaf";
  for (int i = 0; i < kDepth; ++i) {
    pdf.set(parents[i], fmt::format("<< /T (p{}) /Kids [{} 0 R]{} >>", i, i == 0 ? widget : parents[i - 1],
                                    i + 1 < kDepth ? fmt::format(" /Parent {} 0 R", parents[i + 1]) : ""));
    name = fmt::format("p{}.", i) + name;
  }
  const fs::path source = dir_ / "deep-field.pdf";
  std::ofstream(source, std::ios::binary) << pdf.finish(tree.catalog);
  open_source(1, source);
  SavedPlan saved;
  const fs::path twice = save({{1, 0}, {1, 0}}, "deep-twice.pdf", &saved);
  EXPECT_EQ(testing::qpdf_problems(twice), "");
  ASSERT_EQ(saved.renamed_fields.size(), 1u);
  EXPECT_EQ(saved.renamed_fields[0].first, name);
  EXPECT_EQ(saved.renamed_fields[0].second, fmt::format("p{}+1", kDepth - 1) + name.substr(name.find('.')));
}

// Our listing of the reopened file as name -> value (the last widget of a name).
std::map<std::string, std::string> listed_values(const fs::path& path) {
  auto opened = open_document_file(path.string(), std::nullopt);
  std::map<std::string, std::string> values;
  if (!opened) return values;
  for (const FormFieldInfo& field : list_form_fields(*opened->document)) {
    values[field.name] = field.value.value_or("");
  }
  return values;
}

TEST_F(SavePlanStructure, AFillNamingItsSourceReachesThatSourcesFieldWhenTheNamesClash) {
  open_source(1, fixture_pdf("pdflatex-forms.pdf"));
  open_source(2, fixture_pdf("pdflatex-forms.pdf"));
  SavedPlan saved;
  const fs::path both = save({{1, 0}, {2, 0}}, "both.pdf", &saved,
                             {{"Name", "Alice", 1}, {"Name", "Bob", 2}, {"Check", "да", 2}});
  std::string renamed_name;
  for (const auto& [from, to] : saved.renamed_fields) {
    if (from == "Name") renamed_name = to;
  }
  ASSERT_FALSE(renamed_name.empty());
  auto values = listed_values(both);
  EXPECT_EQ(values["Name"], "Alice");
  EXPECT_EQ(values[renamed_name], "Bob");
  // The first form's box stays as it was; the second's is ticked.
  std::string renamed_check;
  for (const auto& [from, to] : saved.renamed_fields) {
    if (from == "Check") renamed_check = to;
  }
  ASSERT_FALSE(renamed_check.empty());
  EXPECT_EQ(values["Check"], "");
  EXPECT_EQ(values[renamed_check], "да");
  EXPECT_NE(testing::text_with_poppler(both).find("Bob"), std::string::npos);

  // A fill without a source fills the field of that name in every source.
  values = listed_values(save({{1, 0}, {2, 0}}, "same.pdf", nullptr, {{"Name", "Both"}}));
  EXPECT_EQ(values["Name"], "Both");
  EXPECT_EQ(values[renamed_name], "Both");

  // A fill for a source that has no such field is refused by name.
  EditPlan plan;
  plan.pages = {{1, 0, 0}, {2, 0, 0}};
  plan.fills = {{"Name", "x", 3}};
  auto refused = save_edit_plan(plan, sources_, {}, (dir_ / "refused.pdf").string());
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().display().ends_with("в документе нет поля «Name»"))
      << refused.error().display();
  EXPECT_FALSE(fs::exists(dir_ / "refused.pdf"));
}

TEST_F(SavePlanStructure, EverySourcesOutlineIsKeptInOrder) {
  open_source(1, fixture_pdf("pdflatex-outline.pdf"));
  open_source(2, fixture_pdf("pdflatex-outline.pdf"));
  open_source(3, fixture_pdf("pdflatex-4-pages.pdf"));
  const std::size_t one = qpdf_bookmarks(fixture_pdf("pdflatex-outline.pdf"));
  ASSERT_GT(one, 0u);
  const fs::path both = save({{1, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 0}, {2, 1}, {2, 2}, {2, 3}}, "both.pdf");
  EXPECT_EQ(qpdf_bookmarks(both), 2 * one);
  auto opened = open_document_file(both.string(), std::nullopt);
  ASSERT_TRUE(opened);
  const std::vector<OutlineEntry> entries = read_document_outline(*opened->document);
  ASSERT_EQ(entries.size(), 2 * one);
  for (std::size_t i = 0; i < one; ++i) {
    EXPECT_EQ(entries[i].title, entries[one + i].title);
    ASSERT_TRUE(entries[i].page && entries[one + i].page);
    EXPECT_EQ(*entries[one + i].page, *entries[i].page + 4);
  }
  // A plain file first: the outline comes from the later source.
  const fs::path after_plain = save({{3, 0}, {2, 0}, {2, 1}, {2, 2}, {2, 3}}, "after-plain.pdf");
  EXPECT_EQ(qpdf_bookmarks(after_plain), one);
}

TEST_F(SavePlanStructure, PageLabelsFollowThePagesOnEveryRoute) {
  // Four roman front pages (i-iv), then 1, 2, 3.
  open_source(1, fixture_pdf("pdflatex-page-labels.pdf"));
  open_source(2, fixture_pdf("pdflatex-4-pages.pdf"));
  struct Case {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pages;
    std::vector<std::string> labels;
  };
  for (const Case& route : {
           Case{{{1, 4}, {1, 5}, {1, 6}}, {"D1", "D2", "D3"}},  // selection
           Case{{{1, 5}, {1, 0}}, {"D2", "r1"}},                // reorder
           Case{{{1, 1}, {1, 1}}, {"r2", "r2"}},                // duplicate
           Case{{{2, 0}, {2, 1}, {1, 4}}, {"D1", "D2", "D1"}},  // merge after a file without labels
       }) {
    EXPECT_EQ(qpdf_labels(save(route.pages, "labelled.pdf")), route.labels);
  }
}

TEST_F(SavePlanStructure, APageUsedAgainSharesItsPicture) {
  open_source(1, fixture_pdf("pdflatex-image.pdf"));
  const auto once = fs::file_size(save({{1, 0}}, "once.pdf"));
  const auto four = fs::file_size(save({{1, 0}, {1, 0}, {1, 0}, {1, 0}}, "four.pdf"));
  EXPECT_LT(four, once + once / 5) << once;
}

}  // namespace
}  // namespace tavorin::pdf
