// Times the reading commands as the page calls them (request JSON read,
// then the command through invoke_handler) beside peers measured in the
// same run:
// - render_page at width 1240 over every page of a 120-page text document
//   and an image document, beside a bare loop over the engine (the floor:
//   load, draw, close, nothing else), `pdftoppm` and `mutool draw` at the same
//   pixel size;
// - search_text over a 1000-page document beside `pdftotext | grep -o`;
// - page_text on dense pages of 5,000 to 40,000 characters beside the
//   engine's own text-in-rectangle call per piece, showing how each grows.
// --quick runs small versions once, so the benchmark keeps working;
// --page-text runs only the pages of hundreds of thousands of glyphs;
// --first-call ours|engine PATH is the fresh process those pages' first
// calls are timed in.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "../common/bench_backend.h"
#include "../common/bench_tools.h"
#include "bench_documents.h"
#include "document/page_access.h"
#include "engine/handles.h"
#include "json/json_reader.h"
#include "protocol/invoke_handler.h"
#include "render/render_geometry.h"

namespace {

using namespace tavorin;
namespace fs = std::filesystem;

constexpr std::uint32_t kWidth = 1240;

// The backend with two shorthands for the benchmarks below.
struct Backend : bench::BenchBackend {
  // The JSON answer, or an empty string after printing what went wrong.
  std::string json(std::string_view command, const std::string& args_json) {
    std::string answer = call(command, args_json);
    if (!answer.starts_with("error")) return answer;
    std::cout << "  " << command << ": " << answer << "\n";
    return {};
  }
  // Opens `path`, answers the document id (0 on failure).
  std::uint32_t open(const fs::path& path) {
    const std::string answer = json("open_document", fmt::format(R"({{"path":"{}"}})", path.string()));
    if (answer.empty()) return 0;
    return static_cast<std::uint32_t>(std::stoul(answer.substr(answer.find(':') + 1)));
  }
};

double seconds_of(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median_seconds(int runs, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) times.push_back(seconds_of(work));
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

using bench::run_tool;
using bench::tool_output;

void row(const std::string& what, double seconds, const std::string& note = "") {
  std::cout << fmt::format("  {:<46} {:>9.1f} ms  {}\n", what, seconds * 1000, note) << std::flush;
}

// The floor: every page drawn exactly as render_page draws it, straight
// through the engine, with no command, registry or answer around it.
void bare_engine_renders(const pdf::OwnedDocument& document, int pages) {
  pdf::PdfiumLock lock;
  const pdf::LoadedDocument& loaded = document.loaded();
  const pdf::PdfiumApi& api = loaded.api();
  constexpr int kFlags = pdf::engine_const::kRenderAnnot | pdf::engine_const::kRenderReverseByteOrder;
  for (int p = 0; p < pages; ++p) {
    pdf::PagePtr page(api.FPDF_LoadPage(loaded.handle(), p), pdf::PageCloser{&api});
    const auto g = pdf::plan_render(api.FPDF_GetPageWidthF(page.get()), api.FPDF_GetPageHeightF(page.get()),
                                    pdf::WidthRequest{kWidth});
    const int w = static_cast<int>(g->bitmap_width), h = static_cast<int>(g->bitmap_height);
    pdf::BitmapPtr bitmap =
        pdf::adopt_bitmap(api, api.FPDFBitmap_CreateEx(w, h, pdf::engine_const::kBitmapBGRA, nullptr, 0));
    api.FPDFBitmap_FillRect(bitmap.get(), 0, 0, w, h, 0xFFFFFFFF);
    api.FPDF_RenderPageBitmap(bitmap.get(), page.get(), 0, 0, w, h, 0, kFlags);
    if (loaded.form()) api.FPDF_FFLDraw(loaded.form(), bitmap.get(), page.get(), 0, 0, w, h, 0, kFlags);
  }
}

bool render_benchmark(const std::string& title, const fs::path& path, int runs) {
  std::cout << fmt::format("render_page at width {} over every page: {}\n", kWidth, title);
  Backend b;
  const std::uint32_t id = b.open(path);
  if (id == 0) return false;
  const int pages = std::stoi(tool_output(fmt::format("qpdf --show-npages '{}'", path.string())));
  std::size_t bytes = 0;
  bool failed = false;
  const auto ours = [&] {
    for (int p = 0; p < pages; ++p) {
      backend::Answer answer =
          b.invoke("render_page", fmt::format(R"({{"docId":{},"index":{},"width":{}}})", id, p, kWidth));
      if (auto* raw = std::get_if<backend::RawAnswer>(&answer)) {
        bytes += raw->size;
      } else {
        failed = true;
      }
    }
  };
  ours();  // warm the engine's caches for both sides alike
  const pdf::OwnedDocument& document = **b.state.registry.lock()->get_document(id);
  double ours_s = 0, floor_s = 0;
  {
    std::vector<double> ours_times, floor_times;
    for (int i = 0; i < runs; ++i) {  // interleaved, so drift hits both
      ours_times.push_back(seconds_of(ours));
      floor_times.push_back(seconds_of([&] { bare_engine_renders(document, pages); }));
    }
    std::sort(ours_times.begin(), ours_times.end());
    std::sort(floor_times.begin(), floor_times.end());
    ours_s = ours_times[ours_times.size() / 2];
    floor_s = floor_times[floor_times.size() / 2];
  }
  if (failed) {
    std::cout << "  render_page failed\n";
    return false;
  }
  const double poppler = median_seconds(runs, [&] {
    run_tool(fmt::format("pdftoppm -scale-to-x {} -scale-to-y -1 '{}'", kWidth, path.string()));
  });
  const double mupdf = median_seconds(runs, [&] {
    run_tool(fmt::format("mutool draw -q -w {} -F pam -o /dev/null '{}'", kWidth, path.string()));
  });
  row(fmt::format("render_page x {} (request read included)", pages), ours_s,
      fmt::format("{:.1f} ms a page, {:.0f} MB answered", ours_s * 1000 / pages, bytes / 1e6 / (runs + 1)));
  row("bare engine loop (floor)", floor_s,
      fmt::format("ratio ours/floor {:.3f} (target <= 1.10)", ours_s / floor_s));
  row("pdftoppm, same pixel size", poppler, fmt::format("ratio ours/peer {:.2f}", ours_s / poppler));
  row("mutool draw, same pixel size", mupdf, fmt::format("ratio ours/peer {:.2f}", ours_s / mupdf));
  return true;
}

bool search_benchmark(const fs::path& path, int runs) {
  const int pages = std::stoi(tool_output(fmt::format("qpdf --show-npages '{}'", path.string())));
  std::cout << fmt::format("search_text over {} pages\n", pages);
  Backend b;
  const std::uint32_t id = b.open(path);
  if (id == 0) return false;
  std::string answer;
  const std::string args = fmt::format(
      R"({{"docId":{},"query":"text","options":{{"matchCase":true,"wholeWord":false}},"limit":100000000}})",
      id);
  const double ours = median_seconds(runs, [&] { answer = b.json("search_text", args); });
  if (answer.empty()) return false;
  const auto hits = std::count(answer.begin(), answer.end(), '{');
  std::string counted;
  const double peer = median_seconds(runs, [&] {
    counted = tool_output(fmt::format("pdftotext '{}' - | grep -o text | wc -l", path.string()));
  });
  row("search_text \"text\"", ours, fmt::format("{} hits", hits));
  row("pdftotext | grep -o | wc -l", peer,
      fmt::format("{} hits, ratio ours/peer {:.2f}", std::stol(counted.empty() ? "0" : counted),
                  ours / peer));
  return true;
}

// The engine's text-in-rectangle call for every piece: the road whose cost
// grows with the square of the page's characters.
std::size_t engine_bounded_text(const pdf::OwnedDocument& document) {
  pdf::PdfiumLock lock;
  const pdf::PdfiumApi& api = document.loaded().api();
  pdf::PagePtr page(api.FPDF_LoadPage(document.loaded().handle(), 0), pdf::PageCloser{&api});
  pdf::TextPagePtr text_page = pdf::load_text_page(api, page.get());
  const int chars = api.FPDFText_CountChars(text_page.get());
  const int rects = api.FPDFText_CountRects(text_page.get(), 0, chars);
  std::size_t total = 0;
  std::vector<unsigned short> buffer;
  for (int r = 0; r < rects && r < 4000; ++r) {
    double l, t, rt, bt;
    api.FPDFText_GetRect(text_page.get(), r, &l, &t, &rt, &bt);
    const int n = api.FPDFText_GetBoundedText(text_page.get(), l, t, rt, bt, nullptr, 0);
    buffer.resize(static_cast<std::size_t>(std::max(n, 0)) + 1);
    total += static_cast<std::size_t>(
        api.FPDFText_GetBoundedText(text_page.get(), l, t, rt, bt, buffer.data(), n));
  }
  return total;
}

// The engine reading a page's text, the floor of page_text: the page
// loaded (its content parsed), its text page built, its characters counted.
int engine_text_page(const pdf::OwnedDocument& document) {
  pdf::PdfiumLock lock;
  const pdf::PdfiumApi& api = document.loaded().api();
  pdf::PagePtr page(api.FPDF_LoadPage(document.loaded().handle(), 0), pdf::PageCloser{&api});
  pdf::TextPagePtr text_page = pdf::load_text_page(api, page.get());
  return text_page ? api.FPDFText_CountChars(text_page.get()) : 0;
}

// One page_text call (`what` "ours") or the engine's own reading of the
// page (any other `what`) on page 1 of `path`, in this process as it is:
// answers the seconds taken, or a negative number on failure.
double first_call(const std::string& what, const fs::path& path) {
  Backend b;
  const std::uint32_t id = b.open(path);
  if (id == 0) return -1;
  if (what == "ours") {
    std::string answer;
    const double seconds =
        seconds_of([&] { answer = b.json("page_text", fmt::format(R"({{"docId":{},"page":0}})", id)); });
    return answer.size() < 1000 ? -1 : seconds;
  }
  const pdf::OwnedDocument& document = **b.state.registry.lock()->get_document(id);
  return seconds_of([&] { engine_text_page(document); });
}

// first_call in a fresh process of this program, whose memory the engine
// has not used yet.
double first_call_in_fresh_process(const std::string& what, const fs::path& path) {
  const std::string out = tool_output(fmt::format(
      "'{}' --first-call {} '{}'", fs::read_symlink("/proc/self/exe").string(), what, path.string()));
  return out.empty() ? -1 : std::stod(out);
}

// Pages of hundreds of thousands of glyphs, in words and with every glyph
// its own text object, beside pdftotext reading the same page from the file.
// Ours and the floor are timed after one call of ours, so both find the
// memory the engine takes for such a page already in the process; the
// first call of a fresh process, where the engine's first touch of that
// memory comes on top, is shown on its own line for both.
bool huge_page_text_benchmark(const fs::path& folder, bool quick, int runs) {
  for (const bool per_glyph : {true, false}) {
    for (int size : quick ? std::vector<int>{100'000} : std::vector<int>{400'000, 1'000'000}) {
      Backend b;
      const fs::path page = bench::dense_text_page(
          size, folder / fmt::format("dense-{}{}.pdf", size, per_glyph ? "-glyphs" : ""), per_glyph);
      const std::uint32_t id = b.open(page);
      if (id == 0) return false;
      std::string answer;
      const std::string args = fmt::format(R"({{"docId":{},"page":0}})", id);
      answer = b.json("page_text", args);
      if (answer.size() < 1000) return false;
      const pdf::OwnedDocument& document = **b.state.registry.lock()->get_document(id);
      std::vector<double> ours_times, floor_times;
      for (int i = 0; i < runs; ++i) {  // interleaved, so drift hits both
        ours_times.push_back(seconds_of([&] { answer = b.json("page_text", args); }));
        floor_times.push_back(seconds_of([&] { engine_text_page(document); }));
      }
      const double ours = bench::median(ours_times), floor = bench::median(floor_times);
      const double peer = median_seconds(
          runs, [&] { run_tool(fmt::format("pdftotext -f 1 -l 1 '{}' /dev/null", page.string())); });
      const double ours_first = first_call_in_fresh_process("ours", page);
      const double floor_first = first_call_in_fresh_process("engine", page);
      if (ours_first < 0 || floor_first < 0) return false;
      row(fmt::format("page_text, {} glyphs{}", size, per_glyph ? ", one object each" : ""), ours,
          fmt::format("pdftotext {:.3f} s, ours/pdftotext {:.2f} (target: 2 s at 1,000,000)", peer,
                      ours / peer));
      row("  floor: engine loads the page and its text", floor,
          fmt::format("ours/floor {:.2f}", ours / floor));
      row("  first call in a fresh process", ours_first,
          fmt::format("engine alone {:.3f} s, ours/engine {:.2f}", floor_first, ours_first / floor_first));
    }
  }
  return true;
}

bool page_text_benchmark(const fs::path& folder, bool quick, int runs) {
  std::cout << "page_text on dense pages (each word its own text object)\n";
  std::vector<int> sizes = quick ? std::vector<int>{2500, 5000} : std::vector<int>{5000, 10000, 20000, 40000};
  double first_ours = 0, first_engine = 0;
  for (int size : sizes) {
    Backend b;
    const std::uint32_t id = b.open(bench::dense_text_page(size, folder / fmt::format("dense-{}.pdf", size)));
    if (id == 0) return false;
    std::string answer;
    const std::string args = fmt::format(R"({{"docId":{},"page":0}})", id);
    const double ours = median_seconds(runs, [&] { answer = b.json("page_text", args); });
    if (answer.empty()) return false;
    const pdf::OwnedDocument& document = **b.state.registry.lock()->get_document(id);
    const double engine = median_seconds(runs, [&] { engine_bounded_text(document); });
    if (first_ours == 0) first_ours = ours, first_engine = engine;
    const double growth = static_cast<double>(size) / sizes.front();
    row(fmt::format("page_text, {} characters", size), ours,
        fmt::format("x{:.1f} the smallest for x{:.0f} the text", ours / first_ours, growth));
    row("  engine text per piece (quadratic road)", engine,
        fmt::format("x{:.1f} the smallest; ours/engine {:.2f}", engine / first_engine, ours / engine));
  }
  return huge_page_text_benchmark(folder, quick, runs);
}

}  // namespace

int main(int argc, char** argv) {
  // --first-call ours|engine PATH: one call in this fresh process, its seconds printed.
  if (argc == 4 && std::string_view(argv[1]) == "--first-call") {
    const double seconds = first_call(argv[2], argv[3]);
    if (seconds < 0) return 1;
    std::cout << fmt::format("{:.6f}\n", seconds);
    return 0;
  }
  const bool quick = argc > 1 && std::string_view(argv[1]) == "--quick";
  // --page-text: only the pages of hundreds of thousands of glyphs.
  const bool huge_only = argc > 1 && std::string_view(argv[1]) == "--page-text";
  for (const char* tool : {"qpdf", "pdftoppm", "mutool", "pdftotext"}) {
    if (!run_tool(fmt::format("command -v {}", tool))) {
      std::cout << tool << " missing (scripts/packages.d/reading.txt)\n";
      return 1;
    }
  }
  char pattern[] = "/tmp/tavorin-reading-bench-XXXXXX";
  if (!::mkdtemp(pattern)) return 1;
  const fs::path folder = pattern;
  const fs::path fixtures = fs::path("tests/fixtures/pdf");
  const int runs = quick ? 1 : 3;

  bool ok = true;
  if (huge_only) {
    std::cout << "page_text on pages of hundreds of thousands of glyphs\n";
    ok = huge_page_text_benchmark(folder, false, 1);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return ok ? 0 : 1;
  }
  const fs::path text =
      bench::repeat_document(fixtures / "pdflatex-4-pages.pdf", quick ? 8 : 120, folder / "text.pdf");
  const fs::path images =
      bench::repeat_document(fixtures / "pdflatex-image.pdf", quick ? 4 : 60, folder / "images.pdf");
  const fs::path thousand =
      bench::repeat_document(fixtures / "pdflatex-4-pages.pdf", quick ? 40 : 1000, folder / "1000.pdf");
  if (text.empty() || images.empty() || thousand.empty()) {
    std::cout << "could not make the benchmark documents with qpdf\n";
    ok = false;
  } else {
    ok = render_benchmark("120-page text document", text, runs) && ok;
    ok = render_benchmark("image document", images, runs) && ok;
    ok = search_benchmark(thousand, runs) && ok;
    ok = page_text_benchmark(folder, quick, runs) && ok;
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return ok ? 0 : 1;
}
