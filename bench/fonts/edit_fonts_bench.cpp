// Edit mode's font reading on Debian's gnuplot manual, as the page asks it:
// - font_repertoire of 50 pages beside document_fonts of the same pages
//   (targets: at most 5 times document_fonts, and at most 1 s);
// - a page picture (page 60, 1000 px wide) asked while that reading runs,
//   through the window's command worker with the page's pieces of two pages,
//   beside the same picture alone (target: at most 2 times), and, for
//   comparison, beside the reading asked as one piece of 50 pages.
// --quick runs each once, so the benchmark keeps working.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "../common/bench_backend.h"
#include "../common/bench_tools.h"
#include "../common/real_documents.h"
#include "core/command_lanes.h"
#include "core/serial_worker.h"

namespace {

using namespace tavorin;
using Clock = std::chrono::steady_clock;

constexpr int kFontPages = 50;
constexpr int kPiecePages = 2;  // FONT_PIECE_PAGES of the page
constexpr int kPicturePage = 59;
constexpr int kPictureWidth = 1000;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void row(const std::string& what, double ms, const std::string& note = "") {
  std::cout << fmt::format("  {:<58} {:>9.2f} ms  {}\n", what, ms, note);
}

// The window's main loop: the worker posts each finished command here.
class MainLoop {
 public:
  shell::SerialWorker::Poster poster() {
    return [this](shell::SerialWorker::MainTask task) {
      {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
      }
      posted_.notify_one();
    };
  }
  // Runs posted tasks until `done` holds, looking at it at least every
  // millisecond.
  template <typename Done>
  void run_until(Done done) {
    while (!done()) {
      shell::SerialWorker::MainTask task;
      {
        std::unique_lock lock(mutex_);
        if (!posted_.wait_for(lock, std::chrono::milliseconds(1), [this] { return !tasks_.empty(); }))
          continue;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<shell::SerialWorker::MainTask> tasks_;
};

// Asks `command` for `count` pages from `first` through the worker as the
// window does, in the command's lane.
void submit(shell::SerialWorker& worker, bench::BenchBackend& backend, const std::string& command,
            std::string args, std::function<void()> finished) {
  worker.submit<int>(
      shell::command_lane(command),
      [&backend, command, args = std::move(args)] {
        backend.call(command, args);
        return 0;
      },
      [finished = std::move(finished)](int) { finished(); });
}

// Edit mode's two font lists read in pieces of `piece` pages, each piece
// asked once the last is answered, as the page does; `running` counts the
// lists still reading.
void read_in_pieces(shell::SerialWorker& worker, bench::BenchBackend& backend, const std::string& command,
                    int piece, int first, int& running, std::atomic<bool>& started) {
  if (first >= kFontPages) {
    --running;
    return;
  }
  const std::string args = fmt::format(R"({{"docId":1,"maxPages":{},"firstPage":{}}})",
                                       std::min(piece, kFontPages - first), first);
  worker.submit<int>(
      shell::command_lane(command),
      [&backend, &started, command, args] {
        started = true;
        backend.call(command, args);
        return 0;
      },
      [&worker, &backend, &started, command, piece, first, &running](int) {
        read_in_pieces(worker, backend, command, piece, first + piece, running, started);
      });
}

// The picture's time from asking to answer when it is asked `after` the
// reading of both lists in pieces of `piece` pages has begun.
double picture_during_reading(bench::BenchBackend& backend, int piece, std::chrono::milliseconds after) {
  MainLoop main_loop;
  shell::SerialWorker worker(main_loop.poster());
  int running = 2;
  std::atomic<bool> started{false};
  read_in_pieces(worker, backend, "font_repertoire", piece, 0, running, started);
  read_in_pieces(worker, backend, "document_fonts", piece, 0, running, started);
  while (!started) std::this_thread::yield();
  // The pieces go on being asked from the main loop meanwhile.
  const auto ask_at = Clock::now() + after;
  main_loop.run_until([&] { return Clock::now() >= ask_at || running == 0; });
  const auto asked = Clock::now();
  double answered = -1;
  submit(worker, backend, "render_page",
         fmt::format(R"({{"docId":1,"index":{},"width":{}}})", kPicturePage, kPictureWidth),
         [&] { answered = ms_since(asked); });
  main_loop.run_until([&] { return answered >= 0 && running == 0; });
  return answered;
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
  const int runs = quick ? 1 : 5;
  const auto dir = bench::source_root() / "build/bench-documents";
  const auto documents = bench::real_documents(dir);
  if (!documents) {
    std::cout << "edit mode's fonts: the gnuplot manual is missing (gnuplot-doc)\n";
    return 1;
  }
  const auto& gnuplot = documents->front();
  bench::BenchBackend backend;
  const std::string opened =
      backend.call("open_document", fmt::format(R"({{"path":"{}"}})", gnuplot.path.string()));
  if (opened.starts_with("error")) {
    std::cout << "  " << opened << "\n";
    return 1;
  }

  std::cout << fmt::format("edit mode's font lists, {} pages of the gnuplot manual ({} pages)\n", kFontPages,
                           gnuplot.pages);
  const std::string args = fmt::format(R"({{"docId":1,"maxPages":{}}})", kFontPages);
  const double fonts = bench::median_ms(runs, [&] { backend.call("document_fonts", args); });
  const double repertoire = bench::median_ms(runs, [&] { backend.call("font_repertoire", args); });
  const double ratio = repertoire / fonts;
  const bool met = ratio <= 5 && repertoire <= 1000;
  row("document_fonts", fonts);
  row("font_repertoire", repertoire,
      fmt::format("ratio {:.2f}, target 5 and 1 s: {}", ratio, met ? "met" : "MISSED"));

  std::cout << fmt::format("page {} ({} px wide) asked while edit mode reads its fonts\n", kPicturePage + 1,
                           kPictureWidth);
  const std::string picture =
      fmt::format(R"({{"docId":1,"index":{},"width":{}}})", kPicturePage, kPictureWidth);
  backend.call("render_page", picture);  // the page loaded once, as a view would have shown it
  const double alone = bench::median_ms(runs, [&] { backend.call("render_page", picture); });
  row("the picture alone", alone);
  // Asked at several moments into the reading; the slowest answer counts.
  std::vector<std::chrono::milliseconds> moments{std::chrono::milliseconds(20), std::chrono::milliseconds(90),
                                                 std::chrono::milliseconds(250)};
  if (quick) moments.resize(1);
  double in_pieces = 0;
  double whole = 0;
  for (const auto moment : moments) {
    in_pieces = std::max(in_pieces, picture_during_reading(backend, kPiecePages, moment));
    whole = std::max(whole, picture_during_reading(backend, kFontPages, moment));
  }
  const bool pieces_met = in_pieces <= 2 * alone;
  row(fmt::format("during the reading in pieces of {} pages (slowest)", kPiecePages), in_pieces,
      fmt::format("ratio {:.2f}, target 2: {}", in_pieces / alone, pieces_met ? "met" : "MISSED"));
  row(fmt::format("during the reading as one piece of {} pages (slowest)", kFontPages), whole,
      fmt::format("ratio {:.2f}, for comparison", whole / alone));
  std::cout.flush();
  // A missed target is a figure to read, not a failure of the benchmark.
  std::_Exit(0);
}
