// Times a save with no change (apply_plan as the page calls it, every page
// kept in its order, the source already open) of Debian's gnuplot and
// asymptote manuals beside qpdf rewriting the same file in the same run
// (`qpdf in.pdf out.pdf`, which keeps object streams), and prints the
// saved size beside the source's. Targets: size at most 1.05 times the
// source's, time at most qpdf's. The saved file must pass `qpdf --check`
// and read as the source does (pdftotext).
// --quick: the first 30 pages of the gnuplot manual, one run; it checks the
// answers, not the targets.
#include <stdlib.h>

#include <filesystem>
#include <iostream>
#include <string>

#include <fmt/format.h>

#include "../common/bench_backend.h"
#include "../common/bench_tools.h"
#include "../common/real_documents.h"

namespace {

using namespace tavorin;
namespace fs = std::filesystem;

constexpr double kSizeTarget = 1.05;
constexpr double kTimeTarget = 1.0;

std::uint32_t open(bench::BenchBackend& backend, const fs::path& path) {
  const std::string answer = backend.call("open_document", fmt::format(R"({{"path": "{}"}})", path.string()));
  const auto at = answer.find("\"docId\":");
  if (at == std::string::npos) throw std::runtime_error("cannot open " + path.string() + ": " + answer);
  return static_cast<std::uint32_t>(std::stoul(answer.substr(at + 8)));
}

std::string unchanged_plan(std::uint32_t doc, int pages, const fs::path& out) {
  std::string list;
  for (int i = 0; i < pages; ++i) list += fmt::format("{}[{}, {}, 0]", i ? ", " : "", doc, i);
  return fmt::format(R"({{"plan": {{"pages": [{}]}}, "path": "{}"}})", list, out.string());
}

// Saves `source` unchanged beside qpdf; false when a target is missed or
// the saved file is faulty (targets only count when `targets`).
bool bench_document(bench::BenchBackend& backend, const std::string& name, const fs::path& source, int pages,
                    const fs::path& dir, int runs, bool targets) {
  const std::uint32_t doc = open(backend, source);
  const fs::path out = dir / (name + "-saved.pdf");
  const fs::path peer_out = dir / (name + "-qpdf.pdf");
  const std::string request = unchanged_plan(doc, pages, out);
  std::string answer;
  const double ours = bench::median_ms(runs, [&] { answer = backend.call("apply_plan", request); });
  backend.call("close_document", fmt::format(R"({{"docId": {}}})", doc));
  bool ok = true;
  if (answer.starts_with("error")) {
    std::cout << "  apply_plan failed: " << answer << "\n";
    return false;
  }
  bool peer_ok = true;
  const std::string qpdf = fmt::format("qpdf '{}' '{}'", source.string(), peer_out.string());
  const double peer = bench::median_ms(runs, [&] { peer_ok = bench::run_tool(qpdf) && peer_ok; });
  const double source_bytes = static_cast<double>(fs::file_size(source));
  const double ours_bytes = static_cast<double>(fs::file_size(out));
  const double size_ratio = ours_bytes / source_bytes;
  const double time_ratio = ours / peer;
  std::cout << fmt::format(
      "  {:<10} {:>4} pages  save {:>8.0f} ms, qpdf {:>8.0f} ms, ratio ours/qpdf {:.2f} (target {:.2f}){}\n"
      "  {:<10}             bytes: source {:.0f}, saved {:.0f}, qpdf {:.0f}; saved/source {:.3f} (target "
      "{:.2f})\n",
      name, pages, ours, peer, time_ratio, kTimeTarget, peer_ok ? "" : " (qpdf failed)", "", source_bytes,
      ours_bytes, peer_ok ? static_cast<double>(fs::file_size(peer_out)) : 0.0, size_ratio, kSizeTarget);
  if (!bench::run_tool(fmt::format("qpdf --check '{}'", out.string()))) {
    std::cout << "  qpdf --check finds faults in the saved file\n";
    ok = false;
  }
  const std::string text_before =
      bench::tool_output(fmt::format("pdftotext -l {} '{}' -", pages, source.string()));
  if (bench::tool_output(fmt::format("pdftotext '{}' -", out.string())) != text_before) {
    std::cout << "  the saved file's text differs from the source's\n";
    ok = false;
  }
  if (targets && size_ratio > kSizeTarget) {
    std::cout << "  size target missed\n";
    ok = false;
  }
  if (targets && peer_ok && time_ratio > kTimeTarget) {
    std::cout << "  time target missed\n";
    ok = false;
  }
  return ok;
}

}  // namespace

// keeping_bench [--quick]
int main(int argc, char** argv) {
  bool quick = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--quick") {
      quick = true;
    } else {
      std::cerr << "usage: keeping_bench [--quick]\n";
      return 2;
    }
  }
  std::string pattern = (fs::temp_directory_path() / "tavorin-keeping-bench-XXXXXX").string();
  const fs::path dir = ::mkdtemp(pattern.data());
  int status = 0;
  bench::BenchBackend backend;
  const auto documents = bench::real_documents(bench::source_root() / "build/bench-documents");
  std::cout << "keeping: a save with no change beside `qpdf in.pdf out.pdf`\n";
  if (!documents) {
    std::cout << "  the manuals are not installed (./scripts/setup installs them)\n";
    fs::remove_all(dir);
    return quick ? 0 : 1;  // the quick run keeps working on a machine without the manuals
  }
  try {
    if (quick) {
      const bench::RealDocument& gnuplot = documents->front();
      const fs::path part = dir / "gnuplot-30.pdf";
      if (!bench::run_tool(
              fmt::format("qpdf '{}' --pages . 1-30 -- '{}'", gnuplot.path.string(), part.string())))
        throw std::runtime_error("qpdf cannot cut the manual");
      if (!bench_document(backend, "gnuplot-30", part, 30, dir, 1, false)) status = 1;
    } else {
      for (const bench::RealDocument& document : *documents) {
        if (!bench_document(backend, document.name, document.path, document.pages, dir, 3, true)) status = 1;
      }
    }
  } catch (const std::exception& failure) {
    std::cout << "  " << failure.what() << "\n";
    status = 1;
  }
  fs::remove_all(dir);
  return status;
}
