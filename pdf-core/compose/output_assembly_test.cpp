#include "compose/output_assembly.h"

#include <gtest/gtest.h>

namespace tavorin::pdf {
namespace {

std::vector<PlannedPage> plan(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> pages) {
  std::vector<PlannedPage> out;
  for (auto [source, index] : pages) out.push_back({source, index, 0});
  return out;
}

struct RouteCase {
  const char* name;
  std::vector<PlannedPage> pages;
  std::optional<std::vector<std::uint32_t>> single;  // indices of source 1 when single-source
  std::vector<ImportBatch> batches;
};

TEST(OutputAssembly, ChoosesTheRouteAndGroupsImports) {
  const std::vector<RouteCase> cases = {
      {"in order", plan({{1, 0}, {1, 1}, {1, 2}}), std::vector<std::uint32_t>{0, 1, 2}, {{1, {0, 1, 2}, {0, 1, 2}}}},
      {"with gaps", plan({{1, 0}, {1, 1}, {1, 3}}), std::vector<std::uint32_t>{0, 1, 3}, {{1, {0, 1, 3}, {0, 1, 2}}}},
      {"backward", plan({{1, 2}, {1, 0}}), std::nullopt, {{1, {2, 0}, {0, 1}}}},
      {"a repeated page is a copy of its own", plan({{1, 0}, {1, 0}}), std::nullopt,
       {{1, {0}, {0}}, {1, {0}, {1}}}},
      {"interleaved", plan({{1, 0}, {2, 0}, {1, 1}}), std::nullopt, {{1, {0, 1}, {0, 2}}, {2, {0}, {1}}}},
      {"two sources", plan({{1, 0}, {1, 1}, {2, 5}, {2, 6}, {1, 2}}), std::nullopt,
       {{1, {0, 1, 2}, {0, 1, 4}}, {2, {5, 6}, {2, 3}}}},
      {"one page", plan({{1, 7}}), std::vector<std::uint32_t>{7}, {{1, {7}, {0}}}},
      {"empty", {}, std::nullopt, {}},
  };
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto single = pages_from_one_source(c.pages);
    ASSERT_EQ(single.has_value(), c.single.has_value());
    if (single) {
      EXPECT_EQ(single->source, 1u);
      EXPECT_EQ(single->page_indices, *c.single);
    }
    EXPECT_EQ(group_import_batches(c.pages), c.batches);
  }
}

}  // namespace
}  // namespace tavorin::pdf
