// Every step of the saving benchmark on every page of real documents,
// beside `qpdf --pages` copying the same pages in the same run.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "../common/bench_backend.h"

namespace tavorin::bench {

struct RealBenchOptions {
  bool quick = false;              // a few pages of one manual, once, no target
  std::vector<std::string> steps;  // only the steps whose names hold one of these; all when empty
};

// Prints one table per document: each step's time, its ratio to qpdf and
// the target, with MISSED for a missed target; checks each output (its
// pages, `qpdf --check`, covered text gone for pdftotext). Answers false
// when a save or a check failed (a missed target only prints).
bool bench_real_documents(BenchBackend& backend, const std::filesystem::path& dir,
                          const RealBenchOptions& options);

}  // namespace tavorin::bench
