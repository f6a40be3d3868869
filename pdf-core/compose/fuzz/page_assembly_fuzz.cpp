// libFuzzer entry for the page assembly's reading of source files: any
// bytes after the first as a source file a save takes pages from. The
// first byte says how many pages the engine is taken to show (1 to 8, so
// that slots past the tree's pages and pages past the count both come up)
// and which plan is saved: every page in order, some left out in reverse,
// the file as two sources with repeated pages, or the second source first.
// The assembly answers a file or a refusal; a file must read back with a
// page dictionary in each planned slot and an outline without loops.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <span>
#include <vector>

#include <qpdf/QPDF.hh>

#include "compose/page_assembly.h"
#include "compose/source_page_list.h"

namespace {

using namespace tavorin::pdf;

std::vector<PlannedPage> plan_of(std::uint8_t shape, std::uint32_t pages) {
  std::vector<PlannedPage> plan;
  switch ((shape >> 3) & 3) {
    case 0:
      for (std::uint32_t page = 0; page < pages; ++page) plan.push_back({1, page, 0});
      break;
    case 1:
      for (std::uint32_t page = pages; page-- > 0;) {
        if (page % 2 == 0) plan.push_back({1, page, 0});
      }
      break;
    case 2:
      for (std::uint32_t page = 0; page < pages; ++page) {
        plan.push_back({1, page, 0});
        plan.push_back({2, (page * 7) % pages, 0});
      }
      plan.push_back({1, 0, 0});
      break;
    default:
      plan.push_back({2, pages - 1, 0});
      for (std::uint32_t page = 0; page < pages; ++page) plan.push_back({1, page, 0});
      break;
  }
  return plan;
}

// Whether some bookmark is reached twice down /First and along /Next.
bool outline_loops(QPDF& file) {
  std::set<QPDFObjGen> seen;
  std::vector<QPDFObjectHandle> firsts{file.getRoot().getKey("/Outlines").getKey("/First")};
  while (!firsts.empty()) {
    QPDFObjectHandle item = firsts.back();
    firsts.pop_back();
    for (; item.isDictionary(); item = item.getKey("/Next")) {
      if (item.isIndirect() && !seen.insert(item.getObjGen()).second) return true;
      firsts.push_back(item.getKey("/First"));
    }
  }
  return false;
}

void check_output(const std::vector<std::uint8_t>& written, std::size_t planned) {
  QPDF file;
  file.setSuppressWarnings(true);
  file.processMemoryFile("output", reinterpret_cast<const char*>(written.data()), written.size());
  const std::vector<QPDFObjectHandle> pages =
      read_source_pages(file, static_cast<std::uint32_t>(planned), "output");
  for (QPDFObjectHandle page : pages) {
    if (!page.isDictionary() || !page.getKey("/Type").isNameAndEquals("/Page")) std::abort();
  }
  if (outline_loops(file)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t shape = data[0];
  const std::span<const std::uint8_t> bytes(data + 1, size - 1);
  const std::uint32_t engine_pages = 1 + (shape & 7);
  std::map<std::uint32_t, AssemblySource> sources;
  for (std::uint32_t id : {1u, 2u}) {
    sources[id] = AssemblySource{.bytes = bytes, .label = "источник.pdf", .page_count = engine_pages};
  }
  const std::vector<PlannedPage> plan = plan_of(shape, engine_pages);
  if (plan.empty()) return 0;
  AssemblyReport report;
  auto assembled = assemble_pages(plan, sources, &report);
  if (!assembled) {
    if (assembled.error().display().empty()) std::abort();
    return 0;
  }
  try {
    check_output(*assembled, plan.size());
  } catch (const std::exception&) {
    std::abort();  // what the assembly wrote must read back
  }
  return 0;
}
