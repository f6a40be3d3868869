/*
 * Checks the two pure planning steps of output assembly, group_import_batches and
 * plan_output_layout, against tables of named cases. Each result is compared whole with the
 * expected value through the structs' defaulted equality, and SCOPED_TRACE names the failing case.
 */
#include "compose/output_assembly.h"

#include <gtest/gtest.h>

namespace tavorin::pdf {
namespace {

// Builds planned pages from (source, page index) pairs, with the third member of each PlannedPage
// set to zero.
std::vector<PlannedPage> plan(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> pages) {
  std::vector<PlannedPage> out;
  for (auto [source, index] : pages) out.push_back({source, index, 0});
  return out;
}

TEST(OutputAssembly, GroupsImports) {
  struct Case {
    const char* name;
    std::vector<PlannedPage> pages;
    std::vector<ImportBatch> batches;
  };
  // Trace of "two sources": source 1 pages 0, 1 and 2 sit at plan positions 0, 1 and 4, so they
  // form one batch with positions {0, 1, 4}. Source 2 pages 5 and 6 at positions 2 and 3 form a
  // second batch. A page used twice needs a second batch of the same source.
  const std::vector<Case> cases = {
      {"in order", plan({{1, 0}, {1, 1}, {1, 2}}), {{1, {0, 1, 2}, {0, 1, 2}}}},
      {"backward", plan({{1, 2}, {1, 0}}), {{1, {2, 0}, {0, 1}}}},
      {"a repeated page is a copy of its own", plan({{1, 0}, {1, 0}}), {{1, {0}, {0}}, {1, {0}, {1}}}},
      {"interleaved", plan({{1, 0}, {2, 0}, {1, 1}}), {{1, {0, 1}, {0, 2}}, {2, {0}, {1}}}},
      {"two sources",
       plan({{1, 0}, {1, 1}, {2, 5}, {2, 6}, {1, 2}}),
       {{1, {0, 1, 2}, {0, 1, 4}}, {2, {5, 6}, {2, 3}}}},
      {"empty", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(group_import_batches(c.pages), c.batches);
  }
}

// The first source's own pages stay where they are; only other sources'
// pages and second uses are imported.
TEST(OutputAssembly, LaysTheOutputOutInACopyOfTheFirstSource) {
  struct Case {
    const char* name;
    std::vector<PlannedPage> pages;
    OutputLayout layout;
  };
  // from_base holds plan positions, not page indices: in "in order" page 3 fills position 2. In
  // "the first page decides the base", source 2 is the base, so only position 0 comes from it; its
  // repeat at position 2 is imported. Source 1's batches come first because its page is the first
  // imported one.
  const std::vector<Case> cases = {
      {"in order", plan({{1, 0}, {1, 1}, {1, 3}}), {{0, 1, 2}, {}}},
      {"backward", plan({{1, 2}, {1, 0}}), {{0, 1}, {}}},
      {"a repeat is imported", plan({{1, 0}, {1, 0}, {1, 0}}), {{0}, {{1, {0}, {1}}, {1, {0}, {2}}}}},
      {"another source is imported", plan({{1, 0}, {2, 0}, {2, 1}, {1, 1}}), {{0, 3}, {{2, {0, 1}, {1, 2}}}}},
      {"the first page decides the base",
       plan({{2, 5}, {1, 0}, {2, 5}, {1, 0}}),
       {{0}, {{1, {0}, {1}}, {1, {0}, {3}}, {2, {5}, {2}}}}},
      {"one page", plan({{1, 7}}), {{0}, {}}},
      {"empty", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plan_output_layout(c.pages), c.layout);
  }
}

}  // namespace
}  // namespace tavorin::pdf
