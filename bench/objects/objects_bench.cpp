// Times the page-object commands as the page calls them (request text read,
// then the command through invoke_handler, JSON answer included) on a page of many text objects:
// - list_objects with detailed records beside brief records (the detailed
//   form must stay linear: one text layout for the whole page);
// - edit_object "move" beside the floor of any edit: opening the page,
//   rewriting its content and closing it, straight through the engine.
// --quick runs a small page once, so the benchmark keeps working.
#include <cstdio>
#include <cstring>
#include <string>

#include <fmt/format.h>

#include "../common/bench_tools.h"
#include "document/page_access.h"
#include "testing/invoke.h"
#include "testing/test_support.h"

namespace {

using namespace tavorin;
using bench::median_ms;

// A page of `count` text runs in a grid, each its own text object.
std::string many_text_objects_pdf(int count) {
  std::string content;
  content.reserve(static_cast<std::size_t>(count) * 48);
  const int columns = 100;
  for (int i = 0; i < count; ++i) {
    const float x = 10 + static_cast<float>(i % columns) * 6;
    const float y = 20 + static_cast<float>(i / columns) * 7.5f;
    content += fmt::format("BT /F1 4 Tf {:.1f} {:.1f} Td (w{}) Tj ET\n", x, y, i);
  }
  return testing::make_pdf({{.media_box = "0 0 620 800", .content = content}});
}

bool check(bool ok, const char* what) {
  if (!ok) std::fprintf(stderr, "objects_bench: %s\n", what);
  return ok;
}

std::size_t count_records(const std::string& json) {
  std::size_t count = 0;
  for (std::size_t at = json.find("{\"index\":"); at != std::string::npos;
       at = json.find("{\"index\":", at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const int objects = quick ? 300 : 10000;
  const int runs = quick ? 1 : 5;
  const int moves = quick ? 4 : 40;

  testing::TempDir dir;
  const auto path = dir / "many-objects.pdf";
  testing::write_file(path, many_text_objects_pdf(objects));
  backend::testing::TestBackend backend;
  const std::string opened = backend.run("open_document", fmt::format(R"({{"path":"{}"}})", path.string()));
  if (!check(opened.starts_with("ok: {\"docId\":1"), "the page did not open")) return 1;

  std::string full, brief;
  const double full_ms =
      median_ms(runs, [&] { full = backend.run("list_objects", R"({"docId":1,"page":0})"); });
  const double brief_ms =
      median_ms(runs, [&] { brief = backend.run("list_objects", R"({"docId":1,"page":0,"brief":true})"); });
  if (!check(count_records(full) == static_cast<std::size_t>(objects), "detailed list incomplete") ||
      !check(count_records(brief) == static_cast<std::size_t>(objects), "brief list incomplete") ||
      !check(full.find("\"text\":\"w7") != std::string::npos, "text missing from detailed records")) {
    return 1;
  }

  int step = 0;
  bool moved = true;
  const double move_ms = median_ms(moves, [&] {
    const float d = (step++ % 2 == 0) ? 3.5f : -3.5f;
    moved =
        moved &&
        backend.run("edit_object",
                    fmt::format(R"({{"docId":1,"page":0,"object":{},"op":{{"kind":"move","dx":{},"dy":0}}}})",
                                objects / 2, d)) == "ok: null";
  });
  if (!check(moved, "a move failed")) return 1;

  // The floor of any edit: the page opened, its content rewritten, closed.
  double rewrite_ms = 0;
  {
    auto registry = backend.state.registry.lock();
    const pdf::LoadedDocument& document = (*registry->get_document(1))->loaded();
    rewrite_ms = median_ms(moves, [&] {
      pdf::PdfiumLock lock;
      auto page = pdf::open_page(lock, document, 0);
      const FS_MATRIX identity{1, 0, 0, 1, 0, 0};
      document.api().FPDFPageObj_TransformF(document.api().FPDFPage_GetObject(page->get(), objects / 2),
                                            &identity);
      document.api().FPDFPage_GenerateContent(page->get());
    });
  }

  std::printf("page of %d text objects (medians of %d runs, moves of %d)\n", objects, runs, moves);
  std::printf("  list_objects detailed  %9.2f ms  (%.2f us an object)\n", full_ms, 1000 * full_ms / objects);
  std::printf("  list_objects brief     %9.2f ms\n", brief_ms);
  std::printf("  detailed / brief       %9.2f x\n", full_ms / brief_ms);
  std::printf("  edit_object move       %9.2f ms a move\n", move_ms);
  std::printf("  bare content rewrite   %9.2f ms (open, regenerate, close)\n", rewrite_ms);
  std::printf("  move / bare rewrite    %9.2f x\n", move_ms / rewrite_ms);
  return 0;
}
