// The real documents of the benchmarks: Debian's gnuplot and asymptote
// manuals and documents joined from them, prepared by the script
// bench/common/real-documents (the page benchmarks use the same one).
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace tavorin::bench {

struct RealDocument {
  std::string name;  // "gnuplot", "asymptote", or "joined-N"
  std::filesystem::path path;
  int pages = 0;
};

// The source tree the running benchmark was built from: build/bin/<bench>
// lies two folders below it.
inline std::filesystem::path source_root() {
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::current_path() : exe.parent_path().parent_path().parent_path();
}

// gnuplot, asymptote, then one document joined from them for each count of
// `joined`, all in `dir` (kept there between runs); nothing when a manual is
// not installed or qpdf fails (the script says why on standard error).
inline std::optional<std::vector<RealDocument>> real_documents(const std::filesystem::path& dir,
                                                               const std::vector<int>& joined = {}) {
  std::string command =
      "'" + (source_root() / "bench/common/real-documents").string() + "' '" + dir.string() + "'";
  for (int pages : joined) command += " " + std::to_string(pages);
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
    if (::pclose(pipe) != 0) return std::nullopt;
  }
  std::istringstream lines(out);
  std::vector<RealDocument> documents;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    RealDocument document;
    std::string pages;
    if (!std::getline(fields, document.name, '\t') || !std::getline(fields, pages, '\t') ||
        !std::getline(fields, line)) {
      return std::nullopt;
    }
    document.pages = std::atoi(pages.c_str());
    document.path = line;
    documents.push_back(std::move(document));
  }
  if (documents.size() != 2 + joined.size()) return std::nullopt;
  return documents;
}

}  // namespace tavorin::bench
