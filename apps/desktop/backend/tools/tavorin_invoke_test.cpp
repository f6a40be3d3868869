/*
 * Runs the built runner as a child process over a temporary file of request lines and checks its
 * output: one answer line per non-blank request, in request order, covering success, rejection and
 * error outcomes, with state carried from one request to the next.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Runs the headless runner over `requests` and answers its output lines.
std::vector<std::string> run_invoke(const std::string& requests, const std::string& flags = "") {
  // The process id in the file name keeps test processes running at the same time from sharing one
  // input file.
  const auto input =
      std::filesystem::temp_directory_path() / ("tavorin-invoke-test-" + std::to_string(getpid()));
  std::ofstream(input) << requests;
  const std::string command = std::string(TAVORIN_INVOKE_PATH) + " " + flags + " < " + input.string();
  FILE* pipe = popen(command.c_str(), "r");
  std::vector<std::string> lines;
  char buffer[65536];
  std::string current;
  // fgets stops after 65535 characters, so a longer answer arrives in several reads; they are
  // joined in `current` until its newline. A final line with no newline is not added to `lines`.
  while (fgets(buffer, sizeof buffer, pipe)) {
    current += buffer;
    if (!current.empty() && current.back() == '\n') {
      current.pop_back();
      lines.push_back(current);
      current.clear();
    }
  }
  pclose(pipe);
  std::filesystem::remove(input);
  return lines;
}

// The seven non-blank requests and one blank line give six answers, because the blank line is
// skipped. The second answer is `ok` only because the first request's docId 1 is still open in the
// runner's shared state.
TEST(TavorinInvoke, OneAnswerLinePerRequest) {
  const std::string path = std::string(TAVORIN_FIXTURES_DIR) + "/pdf/pdflatex-4-pages.pdf";
  const auto lines = run_invoke("{\"cmd\": \"open_document\", \"args\": {\"path\": \"" + path +
                                    "\"}}\n"
                                    "\n"
                                    "{\"cmd\": \"close_document\", \"args\": {\"docId\": 1}}\n"
                                    "{\"cmd\": \"close_document\"}\n"
                                    "{\"cmd\": \"no_such_command\"}\n"
                                    "not json\n"
                                    "{\"cmd\": \"open_document\", \"args\": {\"path\": \"/missing.pdf\"}}\n",
                                "--time");
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_TRUE(lines[0].starts_with("{\"ok\":{\"docId\":1,\"info\":{\"label\":\"pdflatex-4-pages.pdf\""))
      << lines[0];
  EXPECT_NE(lines[0].find("\"pageCount\":4"), std::string::npos);
  EXPECT_NE(lines[0].find(",\"ms\":"), std::string::npos);
  EXPECT_TRUE(lines[1].starts_with("{\"ok\":true,")) << lines[1];
  EXPECT_TRUE(
      lines[2].starts_with("{\"rejected\":\"invalid args `docId` for command `close_document`: command "
                           "close_document missing required key docId\""))
      << lines[2];
  EXPECT_TRUE(lines[3].starts_with("{\"rejected\":\"Command no_such_command not found\"")) << lines[3];
  EXPECT_TRUE(lines[4].starts_with("{\"rejected\":")) << lines[4];
  EXPECT_TRUE(lines[5].starts_with("{\"error\":{\"code\":\"io\",")) << lines[5];
}

}  // namespace
