// A save killed at any moment leaves the target as it was or complete: the
// headless runner saves a large plan over an existing file and is killed
// (SIGKILL) at random moments while it works.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <random>
#include <thread>

#include "testing/test_support.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using tavorin::testing::read_file;

bool sh(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Starts the runner with `requests` on its standard input; answers its pid.
pid_t start_runner(const fs::path& requests) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open(requests.c_str(), O_RDONLY);
    const int devnull = ::open("/dev/null", O_WRONLY);
    ::dup2(in, 0);
    ::dup2(devnull, 1);
    ::dup2(devnull, 2);
    ::execl(TAVORIN_INVOKE_PATH, TAVORIN_INVOKE_PATH, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

int page_count(const fs::path& pdf) {
  std::string pattern = "qpdf --show-npages '" + pdf.string() + "' 2>/dev/null";
  FILE* pipe = ::popen(pattern.c_str(), "r");
  if (!pipe) return -1;
  int pages = -1;
  if (std::fscanf(pipe, "%d", &pages) != 1) pages = -1;
  ::pclose(pipe);
  return pages;
}

TEST(ApplyPlanInterrupted, TheTargetIsTheOldFileOrTheWholeNewOne) {
  const tavorin::testing::TempDir dir;
  const std::string fixture = std::string(TAVORIN_FIXTURES_DIR) + "/pdf/pdflatex-4-pages.pdf";
  std::string copies;
  for (int i = 0; i < 250; ++i) copies += " '" + fixture + "'";
  ASSERT_TRUE(sh(fmt::format("qpdf --empty --pages{} -- '{}'", copies, (dir / "big.pdf").string())));
  constexpr int kPages = 1000;

  const fs::path target = dir / "out.pdf";
  const std::string old_bytes = read_file(fixture);
  std::string pages;
  for (int i = kPages - 1; i >= 0; --i) pages += fmt::format("{}[1, {}, 90]", i == kPages - 1 ? "" : ", ", i);
  std::ofstream(dir / "requests.jsonl")
      << fmt::format(R"({{"cmd": "open_document", "args": {{"path": "{}"}}}})", (dir / "big.pdf").string()) << "\n"
      << fmt::format(R"({{"cmd": "apply_plan", "args": {{"plan": {{"pages": [{}]}}, "path": "{}"}}}})", pages,
                     target.string())
      << "\n";

  // One whole run tells how long a save takes here.
  std::ofstream(target, std::ios::binary) << old_bytes;
  const auto start = Clock::now();
  int status = 0;
  ::waitpid(start_runner(dir / "requests.jsonl"), &status, 0);
  const auto whole = Clock::now() - start;
  ASSERT_EQ(page_count(target), kPages);

  std::mt19937 random(20240601);
  std::uniform_int_distribution<long> moment(0, std::chrono::duration_cast<std::chrono::microseconds>(whole).count());
  int old_seen = 0, new_seen = 0;
  for (int round = 0; round < 10; ++round) {
    std::ofstream(target, std::ios::binary | std::ios::trunc) << old_bytes;
    const pid_t runner = start_runner(dir / "requests.jsonl");
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    ::kill(runner, SIGKILL);
    ::waitpid(runner, &status, 0);
    const std::string now = read_file(target);
    if (now == old_bytes) {
      ++old_seen;
    } else {
      ++new_seen;
      EXPECT_EQ(page_count(target), kPages) << "round " << round << ": the target is neither old nor complete";
      EXPECT_TRUE(sh("qpdf --check '" + target.string() + "'")) << "round " << round;
    }
  }
  // A temporary file left by a killed save does not stand in the way of the next one.
  std::ofstream(target, std::ios::binary | std::ios::trunc) << old_bytes;
  ::waitpid(start_runner(dir / "requests.jsonl"), &status, 0);
  EXPECT_EQ(page_count(target), kPages);
  EXPECT_FALSE(fs::exists(dir / ".out.pdf.tavorin-tmp"));
  std::cout << "killed saves: " << old_seen << " left the old file, " << new_seen << " the new one\n";
}

}  // namespace
