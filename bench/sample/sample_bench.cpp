// Times the built-in documents as the page gets them:
// - the sample's bytes (the small writer, no engine) and `open_sample` through
//   invoke_handler (write into the private folder, open, summarise), beside
//   `qpdf in.pdf out.pdf` rewriting the same 100-page file;
// - `open_blank` (build in memory, open, summarise).
// --quick runs each once, so the benchmark keeps working.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "json/json_reader.h"
#include "platform/private_temp_dir.h"
#include "protocol/invoke_handler.h"
#include "sample/sample_document.h"
#include "sample/sample_file.h"

namespace {

using namespace tavorin;
namespace fs = std::filesystem;

class BenchApp final : public backend::AppHandle {
 public:
  void emit(std::string_view, std::string_view) override {}
};

double median_ms(int runs, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void row(std::string_view what, double ms, std::string_view note = "") {
  std::cout << fmt::format("  {:<40} {:>9.2f} ms  {}\n", what, ms, note);
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
  const int runs = quick ? 1 : 15;

  backend::AppState state;
  backend::PendingFileQueue queue;
  BenchApp app;
  backend::CommandContext context{&state, &queue, &app};
  auto empty_args = json::read_json("{}").value();
  auto blank_args = json::read_json(R"({"width":595,"height":842})").value();
  bool ok = true;
  const auto call = [&](std::string_view command, json::JsonValue& args) {
    auto answer = backend::invoke_handler(command, backend::Payload::value(args), context);
    ok = ok && std::holds_alternative<backend::JsonAnswer>(answer);
  };

  std::size_t bytes = 0;
  const double build = median_ms(runs, [&] { bytes = pdf::sample_document().size(); });
  row("sample bytes (100 pages)", build, fmt::format("{} bytes", bytes));
  const double open_sample = median_ms(runs, [&] { call("open_sample", empty_args); });
  row("open_sample", open_sample);
  const double open_blank = median_ms(runs, [&] { call("open_blank", blank_args); });
  row("open_blank", open_blank);
  if (!ok) {
    std::cout << "  a command failed\n";
    return 1;
  }

  auto written = pdf::write_sample_file();
  if (!written) return 1;
  const fs::path out = fs::path(*written).parent_path() / "qpdf-sample.pdf";
  const std::string qpdf = fmt::format("qpdf '{}' '{}' >/dev/null 2>&1", *written, out.string());
  bool peer_ok = true;
  const double peer = median_ms(runs, [&] { peer_ok = std::system(qpdf.c_str()) == 0 && peer_ok; });
  row("qpdf rewriting the sample", peer, fmt::format("ratio open_sample/peer {:.2f}", open_sample / peer));
  if (!peer_ok) std::cout << "  (qpdf failed)\n";
  std::error_code ignored;
  fs::remove(out, ignored);
  return 0;
}
