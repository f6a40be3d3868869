// Opening a document beside the engine's floor, in one process: the bare
// engine loading the file and reading every page's size (what any opening
// needs), and open_document through the backend's command handler (what the
// window asks for). Rounds alternate; each is timed until its answer, the
// document is closed after the clock stops.
//   open_floor_bench FILE [ROUNDS]   prints {"floor": ms, "open": ms, "pages": n} (medians)
#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "../common/bench_backend.h"
#include "../common/bench_tools.h"
#include "engine/pdfium_engine.h"

namespace {

using Clock = std::chrono::steady_clock;
using tavorin::bench::median;
using tavorin::bench::since_ms;

int read_block(void* param, unsigned long position, unsigned char* buffer, unsigned long size) {
  const int fd = *static_cast<int*>(param);
  return ::pread(fd, buffer, size, static_cast<off_t>(position)) == static_cast<ssize_t>(size) ? 1 : 0;
}

// The bare engine: load the file block by block, count the pages, read each
// size; answers the page count (-1 on failure) and the time until then.
std::pair<int, double> engine_sizes(const tavorin::pdf::PdfiumApi& api, const std::string& path) {
  tavorin::pdf::PdfiumLock lock;
  const auto start = Clock::now();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {-1, 0};
  FPDF_FILEACCESS access{};
  access.m_FileLen = static_cast<unsigned long>(::lseek(fd, 0, SEEK_END));
  access.m_GetBlock = &read_block;
  access.m_Param = &fd;
  FPDF_DOCUMENT document = api.FPDF_LoadCustomDocument(&access, nullptr);
  int count = -1;
  if (document) {
    count = api.FPDF_GetPageCount(document);
    for (int i = 0; i < count; ++i) {
      FS_SIZEF size{};
      api.FPDF_GetPageSizeByIndexF(document, i, &size);
    }
  }
  const double ms = since_ms(start);
  if (document) api.FPDF_CloseDocument(document);
  ::close(fd);
  return {count, ms};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: open_floor_bench FILE [ROUNDS]\n", stderr);
    return 2;
  }
  const std::string path = argv[1];
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
  auto api = tavorin::pdf::get_pdfium();
  if (!api) {
    std::fprintf(stderr, "%s\n", api.error().display().c_str());
    return 1;
  }
  tavorin::bench::BenchBackend backend;
  const std::string open_args = fmt::format(R"({{"path":"{}","password":null}})", path);
  std::vector<double> floor;
  std::vector<double> open;
  int pages = 0;
  // One round of each first, not counted: the engine's first document warms its caches.
  for (int round = -1; round < rounds; ++round) {
    double floor_ms = 0;
    std::tie(pages, floor_ms) = engine_sizes(**api, path);
    const auto start = Clock::now();
    const std::string answer = backend.call("open_document", open_args);
    const double open_ms = since_ms(start);
    if (pages < 0 || answer.starts_with("error")) {
      std::fprintf(stderr, "open_floor_bench: %s does not open: %s\n", path.c_str(), answer.c_str());
      return 1;
    }
    const auto id_at = answer.find("\"docId\":") + 8;
    backend.call("close_document", fmt::format(R"({{"docId":{}}})", std::stoul(answer.substr(id_at))));
    if (round < 0) continue;
    floor.push_back(floor_ms);
    open.push_back(open_ms);
  }
  std::printf("{\"floor\":%.3f,\"open\":%.3f,\"pages\":%d}\n", median(floor), median(open), pages);
  return 0;
}
