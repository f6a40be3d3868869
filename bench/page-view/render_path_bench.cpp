// A page picture's way from the request to the bytes handed out, in one
// process, on the gnuplot manual's last page and a few others at the width
// the page view asks for them (fit width in the bench's window):
// - own: render_page into memory of the answer's own, then the copy into a
//   new sealed memory file that large answers once went out in;
// - lent: render_page into a memory file of the shell's pool (used again
//   from one answer to the next), handed out as it is;
// - the engine's floor: loading the page, drawing it into memory in use,
//   closing it.
// Rounds alternate; each figure is a median in ms.
//   render_path_bench [--quick] [--width W]
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "../common/bench_backend.h"
#include "../common/bench_tools.h"
#include "../common/real_documents.h"
#include "core/answer_files.h"
#include "engine/pdfium_engine.h"
#include "files/write_all_fd.h"

namespace {

using Clock = std::chrono::steady_clock;
using tavorin::bench::median;
using tavorin::bench::since_ms;

// The old way out: a new memory file holding a copy, sealed.
bool sealed_copy(const std::uint8_t* bytes, std::size_t size) {
  const int fd = ::memfd_create("bench-answer", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return false;
  const bool ok = tavorin::pdf::write_all_fd(fd, std::span(bytes, size)).has_value() &&
                  ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) == 0;
  ::close(fd);
  return ok;
}

int read_block(void* param, unsigned long position, unsigned char* buffer, unsigned long size) {
  const int fd = *static_cast<int*>(param);
  return ::pread(fd, buffer, size, static_cast<off_t>(position)) == static_cast<ssize_t>(size) ? 1 : 0;
}

constexpr int kFlags =
    tavorin::pdf::engine_const::kRenderAnnot | tavorin::pdf::engine_const::kRenderReverseByteOrder;

}  // namespace

int main(int argc, char** argv) {
  bool quick = false;
  std::uint32_t width = 1079;  // the page view's fit width for the manual in the bench's window
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--quick") quick = true;
    if (arg == "--width" && i + 1 < argc) width = static_cast<std::uint32_t>(std::atoi(argv[++i]));
  }
  const auto documents =
      tavorin::bench::real_documents(tavorin::bench::source_root() / "build/bench-documents");
  if (!documents || documents->empty()) return 1;
  const tavorin::bench::RealDocument& manual = documents->front();
  auto api_slot = tavorin::pdf::get_pdfium();
  if (!api_slot) return 1;
  const tavorin::pdf::PdfiumApi& api = **api_slot;

  tavorin::bench::BenchBackend backend;
  const std::string opened =
      backend.call("open_document", fmt::format(R"({{"path":"{}"}})", manual.path.string()));
  if (opened.starts_with("error")) {
    std::fprintf(stderr, "render_path_bench: %s\n", opened.c_str());
    return 1;
  }
  auto pool = std::make_shared<tavorin::shell::AnswerFilePool>(8, 48 * 1024 * 1024);
  // The bare engine on the same file, for the floor.
  int fd = ::open(manual.path.c_str(), O_RDONLY | O_CLOEXEC);
  FPDF_FILEACCESS access{};
  access.m_FileLen = static_cast<unsigned long>(::lseek(fd, 0, SEEK_END));
  access.m_GetBlock = &read_block;
  access.m_Param = &fd;
  FPDF_DOCUMENT bare = nullptr;
  {
    tavorin::pdf::PdfiumLock lock;
    bare = api.FPDF_LoadCustomDocument(&access, nullptr);
  }
  std::vector<std::uint8_t> warm;

  const int rounds = quick ? 1 : 9;
  const std::vector<int> pages = {manual.pages - 1, 0, manual.pages / 3, 2 * manual.pages / 3};
  std::printf("%s at %u px wide, %d rounds (ms, medians)\n", manual.name.c_str(), width, rounds);
  for (int page : pages) {
    const std::string args = fmt::format(R"({{"docId":1,"index":{},"width":{}}})", page, width);
    std::vector<double> own, lent, load, draw, close;
    // A round of each first, not counted: the page's fonts and the pool's first file.
    for (int round = -1; round < rounds; ++round) {
      auto start = Clock::now();
      {
        backend.context.lender = nullptr;
        const auto answer = backend.invoke("render_page", args);
        const auto* raw = std::get_if<tavorin::backend::RawAnswer>(&answer);
        if (!raw || !sealed_copy(raw->bytes(), raw->size)) return 1;
      }
      const double own_ms = since_ms(start);
      start = Clock::now();
      {
        tavorin::shell::AnswerFileLender lender(pool, 32 * 1024);
        backend.context.lender = &lender;
        const auto answer = backend.invoke("render_page", args);
        backend.context.lender = nullptr;
        const auto* raw = std::get_if<tavorin::backend::RawAnswer>(&answer);
        auto file = raw ? lender.take(*raw) : std::nullopt;
        if (!file) return 1;
        auto reader = file->open_for_reading();
        if (!reader) return 1;
        ::close(*reader);
        pool->give_back(std::move(*file));
      }
      const double lent_ms = since_ms(start);
      double load_ms = 0, draw_ms = 0, close_ms = 0;
      {
        tavorin::pdf::PdfiumLock lock;
        start = Clock::now();
        FPDF_PAGE handle = api.FPDF_LoadPage(bare, page);
        load_ms = since_ms(start);
        const int w = static_cast<int>(width);
        const int h = static_cast<int>(
            std::lround(api.FPDF_GetPageHeightF(handle) * w / api.FPDF_GetPageWidthF(handle)));
        warm.resize(std::size_t{4} * w * h, 1);
        start = Clock::now();
        FPDF_BITMAP bitmap =
            api.FPDFBitmap_CreateEx(w, h, tavorin::pdf::engine_const::kBitmapBGRA, warm.data(), w * 4);
        api.FPDFBitmap_FillRect(bitmap, 0, 0, w, h, 0xFFFFFFFF);
        api.FPDF_RenderPageBitmap(bitmap, handle, 0, 0, w, h, 0, kFlags);
        api.FPDFBitmap_Destroy(bitmap);
        draw_ms = since_ms(start);
        start = Clock::now();
        api.FPDF_ClosePage(handle);
        close_ms = since_ms(start);
      }
      if (round < 0) continue;
      own.push_back(own_ms);
      lent.push_back(lent_ms);
      load.push_back(load_ms);
      draw.push_back(draw_ms);
      close.push_back(close_ms);
    }
    std::printf(
        "page %4d: own+copy %6.2f  lent %6.2f  (ratio %.2f)  | engine: load %5.2f draw %6.2f close %5.2f\n",
        page + 1, median(own), median(lent), median(lent) / median(own), median(load), median(draw),
        median(close));
  }
  {
    tavorin::pdf::PdfiumLock lock;
    api.FPDF_CloseDocument(bare);
  }
  ::close(fd);
  return 0;
}
