// Reads a picture argument as the page sends it ({"width", "height", "rgba":
// [48 million numbers]}) with our reader, simdjson's DOM parser and
// nlohmann-json, each in its own process, and prints time and peak memory.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <random>
#include <simdjson.h>
#include <sstream>
#include <string>
#include <vector>

#include "args/command_args.h"
#include "json/json_reader.h"

namespace {

// Opens at the end so tellg gives the file's length, sizes the string to it in one allocation,
// then rewinds and reads the whole text into it.
std::string load(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::string text(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  return text;
}

// The generator has a fixed seed, so every run writes the same text; 4000x3000 gives 48,000,000
// numbers from 0 to 255, written out whenever the buffer passes 1 MiB so the whole text is never
// held in memory.
void generate(const std::string& path, unsigned width, unsigned height) {
  std::mt19937 random(7);
  std::ofstream out(path, std::ios::binary);
  out << "{\"width\":" << width << ",\"height\":" << height << ",\"rgba\":[";
  std::string chunk;
  const std::size_t count = std::size_t(width) * height * 4;
  for (std::size_t i = 0; i < count; ++i) {
    if (i) chunk += ',';
    chunk += std::to_string(random() % 256);
    if (chunk.size() > (1 << 20)) {
      out << chunk;
      chunk.clear();
    }
  }
  out << chunk << "]}";
}

// Resident memory in KiB from VmRSS; the offset skips the label, atol skips the spaces and stops
// at the unit; 0 when the line is absent.
long current_rss_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

// Child: loads the text, parses it with one reader, prints
// "<parse ms> <rss after loading KiB> <checksum>".
int parse(const std::string& reader, const std::string& path) {
  std::string text = load(path);
  // Measured after loading and before parsing, so the parent can subtract the text's own memory
  // from the child's peak.
  const long loaded_rss = current_rss_kib();
  const auto start = std::chrono::steady_clock::now();
  std::uint64_t checksum = 0;
  if (reader == "ours") {
    // As a command reads it: the request parsed, then the byte-array argument taken.
    auto value = tavorin::json::read_json(text);
    if (!value) return 1;
    tavorin::backend::Invocation call{"add_signature", &*value, nullptr};
    auto rgba = tavorin::backend::arg::bytes("rgba")(call);
    if (!rgba) return 1;
    // Samples every 4096th value; all values are 0 to 255, so each reader run on the same text
    // should print the same sum.
    for (std::size_t i = 0; i < rgba->size(); i += 4096) checksum += (*rgba)[i];
  } else if (reader == "simdjson") {
    simdjson::dom::parser parser;
    simdjson::padded_string padded(text);
    simdjson::dom::element doc;
    // get returns a nonzero error code on failure, which ends the child with status 1.
    if (parser.parse(padded).get(doc)) return 1;
    simdjson::dom::array rgba;
    if (doc["rgba"].get_array().get(rgba)) return 1;
    std::size_t i = 0;
    for (auto element : rgba) {
      // Picks the same indices as the other readers (0, 4096, ...) by counting as it iterates.
      if (i++ % 4096 == 0) checksum += std::uint64_t(element.get_uint64().value_unsafe());
    }
  } else {
    auto doc = nlohmann::json::parse(text);
    const auto& rgba = doc["rgba"];
    for (std::size_t i = 0; i < rgba.size(); i += 4096) checksum += rgba[i].get<std::uint64_t>();
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // One line in the order run_child reads it back.
  std::printf("%.1f %ld %llu\n", ms, loaded_rss, static_cast<unsigned long long>(checksum));
  return 0;
}

// The figures of one child run; main keeps the fastest of the repeats.
struct Run {
  double ms = 0;
  double peak_mib = 0;
  double added_mib = 0;  // peak above the loaded text
  std::string checksum;
};

// Re-executes this program in parse mode with stdout on a pipe, so each reader starts in a fresh
// process and the peak reported by wait4 (ru_maxrss, in KiB on Linux) is that reader's alone.
Run run_child(const char* self, const std::string& reader, const std::string& path) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) std::exit(1);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe_fds[1], STDOUT_FILENO);
    close(pipe_fds[0]);
    execl(self, self, "parse", reader.c_str(), path.c_str(), nullptr);
    _exit(127);
  }
  // The parent drops its write end so read sees end of file once the child exits.
  close(pipe_fds[1]);
  std::string output;
  char buffer[256];
  ssize_t got;
  while ((got = read(pipe_fds[0], buffer, sizeof buffer)) > 0)
    output.append(buffer, static_cast<std::size_t>(got));
  close(pipe_fds[0]);
  int status = 0;
  rusage usage{};
  // Called only after the pipe is drained, so the child is never left blocked on a full pipe.
  wait4(pid, &status, 0, &usage);
  Run run;
  long loaded_kib = 0;
  std::istringstream fields(output);
  fields >> run.ms >> loaded_kib >> run.checksum;
  // A nonzero exit, a signal or an empty output line ends the whole benchmark.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || run.checksum.empty()) {
    std::cerr << reader << " failed\n";
    std::exit(1);
  }
  run.peak_mib = usage.ru_maxrss / 1024.0;
  // Example: a peak of 900 MiB after 600 MiB was resident following the load gives 300 MiB added.
  run.added_mib = (usage.ru_maxrss - loaded_kib) / 1024.0;
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  // The child's entry, reached through run_child's execl.
  if (argc >= 4 && std::string(argv[1]) == "parse") return parse(argv[2], argv[3]);
  const bool quick = argc >= 2 && std::string(argv[1]) == "--quick";
  const unsigned width = quick ? 400 : 4000, height = quick ? 300 : 3000;
  const int repeats = quick ? 1 : 3;

  const std::string path = "/tmp/tavorin-json-bench-" + std::to_string(getpid()) + ".json";
  generate(path, width, height);
  const double text_mib =
      static_cast<double>(std::ifstream(path, std::ios::ate | std::ios::binary).tellg()) / (1 << 20);
  std::printf("add_signature argument %ux%u RGBA: %.1f MiB of JSON text\n", width, height, text_mib);

  std::vector<std::pair<std::string, Run>> results;
  for (const char* reader : {"ours", "simdjson", "nlohmann"}) {
    Run best;
    for (int r = 0; r < repeats; ++r) {
      Run run = run_child(argv[0], reader, path);
      // The fastest run is kept whole, so its memory figures are printed with its time.
      if (r == 0 || run.ms < best.ms) best = run;
    }
    results.emplace_back(reader, best);
    std::printf("  %-9s parse %8.1f ms   peak %7.1f MiB (%.2f x text)   above the text %7.1f MiB\n", reader,
                best.ms, best.peak_mib, best.peak_mib / text_mib, best.added_mib);
  }
  std::remove(path.c_str());
  // Index 0 is ours and 1 and 2 the others, in the order of the loop above.
  const Run& ours = results[0].second;
  std::printf("  ratio ours/simdjson time %.2f (target <= 1.00), ours/nlohmann time %.2f\n",
              ours.ms / results[1].second.ms, ours.ms / results[2].second.ms);
  std::printf("  ours peak memory %.2f x the text (target < 1.50)\n", ours.peak_mib / text_mib);
  return 0;
}
