// Times the built-in documents as the page gets them:
// - the sample's bytes (the small writer, no engine) and `open_sample` through
//   invoke_handler (write into the private folder, open, summarise), beside
//   `qpdf in.pdf out.pdf` rewriting the same 100-page file;
// - `open_blank` (build in memory, open, summarise).
// --quick runs each once, so the benchmark keeps working.
#include <stdlib.h>

#include <filesystem>
#include <iostream>
#include <string>

#include <fmt/format.h>

#include "../common/bench_backend.h"
#include "../common/bench_tools.h"
#include "identity/private_temp_dir.h"
#include "sample/sample_document.h"
#include "sample/sample_file.h"

namespace {

using namespace tavorin;
namespace fs = std::filesystem;

void row(std::string_view what, double ms, std::string_view note = "") {
  std::cout << fmt::format("  {:<40} {:>9.2f} ms  {}\n", what, ms, note);
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
  const int runs = quick ? 1 : 15;

  bench::BenchBackend backend;
  bool ok = true;
  const auto call = [&](std::string_view command, const std::string& args) {
    ok = !backend.call(command, args).starts_with("error") && ok;
  };

  std::size_t bytes = 0;
  const double build = bench::median_ms(runs, [&] { bytes = pdf::sample_document().size(); });
  row("sample bytes (100 pages)", build, fmt::format("{} bytes", bytes));
  const double open_sample = bench::median_ms(runs, [&] { call("open_sample", "{}"); });
  row("open_sample", open_sample);
  const double open_blank =
      bench::median_ms(runs, [&] { call("open_blank", R"({"width":595,"height":842})"); });
  row("open_blank", open_blank);
  if (!ok) {
    std::cout << "  a command failed\n";
    return 1;
  }

  auto folder = platform::private_temp_dir();
  if (!folder) return 1;
  auto written = pdf::write_sample_file(*folder);
  if (!written) return 1;
  const fs::path out = fs::path(*written).parent_path() / "qpdf-sample.pdf";
  const std::string qpdf = fmt::format("qpdf '{}' '{}' >/dev/null 2>&1", *written, out.string());
  bool peer_ok = true;
  const double peer = bench::median_ms(runs, [&] { peer_ok = std::system(qpdf.c_str()) == 0 && peer_ok; });
  row("qpdf rewriting the sample", peer, fmt::format("ratio open_sample/peer {:.2f}", open_sample / peer));
  if (!peer_ok) std::cout << "  (qpdf failed)\n";
  std::error_code ignored;
  fs::remove(out, ignored);
  return 0;
}
