// Times apply_plan as the page calls it (request JSON read, then the command
// through invoke_handler) on a blank page with freehand strokes:
// - one ink item of N strokes, for N = 2,000 and 20,000;
// - the same N strokes as N separate ink items, the floor measured in the
//   same run (each item is written on its own, so its cost per stroke is
//   what one ink's strokes should cost too).
// The time per stroke of the one-ink case is printed for both sizes; it
// should stay flat as N grows tenfold.
// --quick uses 200 and 2,000 strokes and one run, so the benchmark keeps working.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include <fmt/format.h>

#include "../common/bench_backend.h"
#include "../common/bench_tools.h"

namespace {

using namespace tavorin;
namespace fs = std::filesystem;

// A short wavy stroke of five points at a place that depends on `i`.
std::string stroke(int i) {
  const double x = 0.05 + 0.9 * ((i * 37) % 1000) / 1000.0;
  const double y = 0.05 + 0.9 * ((i * 91) % 1000) / 1000.0;
  return fmt::format("[[{:.4f},{:.4f}],[{:.4f},{:.4f}],[{:.4f},{:.4f}],[{:.4f},{:.4f}],[{:.4f},{:.4f}]]", x,
                     y, x + 0.01, y + 0.005, x + 0.02, y, x + 0.03, y + 0.005, x + 0.04, y);
}

std::string ink(const std::string& strokes) {
  return fmt::format(R"({{"page":0,"strokes":[{}],"color":[20,40,200],"width":1.5,"opacity":0.8}})", strokes);
}

std::string one_ink_of(int strokes) {
  std::string list;
  for (int i = 0; i < strokes; ++i) list += (i ? "," : "") + stroke(i);
  return ink(list);
}

std::string separate_inks_of(int strokes) {
  std::string list;
  for (int i = 0; i < strokes; ++i) list += (i ? "," : "") + ink(stroke(i));
  return list;
}

std::string plan_request(std::uint32_t doc, const std::string& inks, const fs::path& out) {
  return fmt::format(R"({{"plan":{{"pages":[[{},0,0]],"inks":[{}]}},"path":"{}"}})", doc, inks, out.string());
}

void row(std::string_view what, double ms, int strokes, std::string_view note = {}) {
  std::cout << fmt::format("  {:<40} {:>9.1f} ms  {:>7.1f} us/stroke  {}\n", what, ms, ms * 1000.0 / strokes,
                           note);
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
  const int sizes[] = {quick ? 200 : 2000, quick ? 2000 : 20000};
  const int runs = quick ? 1 : 3;
  std::string pattern = (fs::temp_directory_path() / "tavorin-ink-bench-XXXXXX").string();
  const fs::path dir = ::mkdtemp(pattern.data());
  int status = 0;

  bench::BenchBackend backend;
  const std::string opened = backend.call("open_blank", "{}");
  const auto at = opened.find("\"docId\":");
  if (at == std::string::npos) {
    std::cout << "open_blank failed: " << opened << "\n";
    return 1;
  }
  const auto doc = static_cast<std::uint32_t>(std::stoul(opened.substr(at + 8)));

  double per_stroke[2] = {0, 0};
  for (int s = 0; s < 2; ++s) {
    const int n = sizes[s];
    std::cout << fmt::format("inks: {} strokes of 5 points on one page\n", n);
    const std::string one = plan_request(doc, one_ink_of(n), dir / "one.pdf");
    const std::string many = plan_request(doc, separate_inks_of(n), dir / "many.pdf");
    std::string answer_one, answer_many;
    const double one_ms = bench::median_ms(runs, [&] { answer_one = backend.call("apply_plan", one); });
    const double many_ms = bench::median_ms(runs, [&] { answer_many = backend.call("apply_plan", many); });
    for (const auto* answer : {&answer_one, &answer_many}) {
      if (answer->starts_with("error")) {
        std::cout << "  apply_plan failed: " << answer->substr(0, 200) << "\n";
        status = 1;
      }
    }
    row("one ink of all the strokes", one_ms, n);
    row("each stroke its own ink (floor)", many_ms, n,
        fmt::format("ratio one/separate {:.2f}", one_ms / many_ms));
    per_stroke[s] = one_ms / n;
  }
  std::cout << fmt::format("  time per stroke at {} strokes / at {}: {:.2f} (1.0 is linear, 10 quadratic)\n",
                           sizes[1], sizes[0], per_stroke[1] / per_stroke[0]);
  fs::remove_all(dir);
  return status;
}
