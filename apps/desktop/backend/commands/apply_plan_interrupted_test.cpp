// A save killed at any moment leaves the target as it was or complete: the
// headless runner saves a large plan over an existing file and is killed
// (SIGKILL) at random moments while it works. Two runners saving one target
// at once never destroy it either, whichever is killed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "testing/test_support.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using tavorin::testing::read_file;

bool sh(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Starts the runner with `requests` on its standard input and its answers
// going to `answers` (thrown away when empty); answers its pid.
pid_t start_runner(const fs::path& requests, const fs::path& answers = {}) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open(requests.c_str(), O_RDONLY);
    const int devnull = ::open("/dev/null", O_WRONLY);
    const int out = answers.empty() ? devnull : ::open(answers.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(in, 0);
    ::dup2(out, 1);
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

// 1000 pages (250 copies of a 4-page file) and a plan that writes them all,
// reversed and turned, over `target`.
constexpr int kPages = 1000;

bool write_big_save_requests(const fs::path& dir, const fs::path& target) {
  const std::string fixture = std::string(TAVORIN_FIXTURES_DIR) + "/pdf/pdflatex-4-pages.pdf";
  std::string copies;
  for (int i = 0; i < 250; ++i) copies += " '" + fixture + "'";
  if (!sh(fmt::format("qpdf --empty --pages{} -- '{}'", copies, (dir / "big.pdf").string()))) return false;
  std::string pages;
  for (int i = kPages - 1; i >= 0; --i) pages += fmt::format("{}[1, {}, 90]", i == kPages - 1 ? "" : ", ", i);
  std::ofstream(dir / "requests.jsonl")
      << fmt::format(R"({{"cmd": "open_document", "args": {{"path": "{}"}}}})", (dir / "big.pdf").string())
      << "\n"
      << fmt::format(R"({{"cmd": "apply_plan", "args": {{"plan": {{"pages": [{}]}}, "path": "{}"}}}})", pages,
                     target.string())
      << "\n";
  return true;
}

TEST(ApplyPlanInterrupted, TheTargetIsTheOldFileOrTheWholeNewOne) {
  const tavorin::testing::TempDir dir;
  const fs::path target = dir / "out.pdf";
  ASSERT_TRUE(write_big_save_requests(dir.path(), target));
  const std::string old_bytes = read_file(std::string(TAVORIN_FIXTURES_DIR) + "/pdf/pdflatex-4-pages.pdf");

  // One whole run tells how long a save takes here.
  std::ofstream(target, std::ios::binary) << old_bytes;
  const auto start = Clock::now();
  int status = 0;
  ::waitpid(start_runner(dir / "requests.jsonl"), &status, 0);
  const auto whole = Clock::now() - start;
  ASSERT_EQ(page_count(target), kPages);

  std::mt19937 random(20240601);
  std::uniform_int_distribution<long> moment(
      0, std::chrono::duration_cast<std::chrono::microseconds>(whole).count());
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
      EXPECT_EQ(page_count(target), kPages)
          << "round " << round << ": the target is neither old nor complete";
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

// The apply_plan answer in a runner's answer file: {"ok": {...}} on its second line.
std::string save_answer(const fs::path& answers) {
  std::istringstream lines(read_file(answers));
  std::string line;
  std::getline(lines, line);
  std::getline(lines, line);
  return line;
}

TEST(ApplyPlanInterrupted, TwoSavesOfOneTargetNeverDestroyIt) {
  const tavorin::testing::TempDir dir;
  const fs::path target = dir / "out.pdf";
  ASSERT_TRUE(write_big_save_requests(dir.path(), target));
  const std::string old_bytes = read_file(std::string(TAVORIN_FIXTURES_DIR) + "/pdf/pdflatex-4-pages.pdf");
  const std::string complete = fmt::format(R"(,"pageCount":{}}}}})", kPages);

  std::ofstream(target, std::ios::binary) << old_bytes;
  const auto start = Clock::now();
  int status = 0;
  ::waitpid(start_runner(dir / "requests.jsonl"), &status, 0);
  const long whole = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();

  std::mt19937 random(20240623);
  std::uniform_int_distribution<long> moment(0, whole);
  std::set<std::string> seen;  // every content the target showed while both saved
  for (int round = 0; round < 8; ++round) {
    std::ofstream(target, std::ios::binary | std::ios::trunc) << old_bytes;
    const pid_t first = start_runner(dir / "requests.jsonl", dir / "first.jsonl");
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random) * 3 / 4));
    const pid_t second = start_runner(dir / "requests.jsonl", dir / "second.jsonl");
    // Odd rounds kill one of the two at a random moment.
    const pid_t victim = round % 2 == 0 ? 0 : (round % 4 == 1 ? first : second);
    const auto kill_at = Clock::now() + std::chrono::microseconds(moment(random));
    int running = 2;
    bool first_done = false, second_done = false;
    while (running > 0) {
      seen.insert(read_file(target));
      const bool victim_running = (victim == first && !first_done) || (victim == second && !second_done);
      if (victim_running && Clock::now() >= kill_at) ::kill(victim, SIGKILL);
      for (auto [pid, done] : {std::pair{first, &first_done}, std::pair{second, &second_done}}) {
        if (!*done && ::waitpid(pid, &status, WNOHANG) == pid) {
          *done = true;
          --running;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (auto [pid, answers] :
         {std::pair{first, dir / "first.jsonl"}, std::pair{second, dir / "second.jsonl"}}) {
      if (pid == victim) continue;
      const std::string answer = save_answer(answers);
      EXPECT_TRUE(answer.starts_with(R"({"ok":{"path":)") && answer.ends_with(complete))
          << "round " << round << ": " << answer;
      EXPECT_EQ(answer.find(R"("byteLen":0,)"), std::string::npos) << "round " << round << ": " << answer;
    }
    seen.insert(read_file(target));
    EXPECT_EQ(page_count(target), kPages) << "round " << round;
  }
  seen.erase(old_bytes);
  for (const std::string& content : seen) {
    tavorin::testing::write_file(dir / "seen.pdf", content);
    EXPECT_EQ(page_count(dir / "seen.pdf"), kPages)
        << "the target was seen neither old nor complete (" << content.size() << " bytes)";
  }
}

}  // namespace
