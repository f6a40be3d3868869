/*
 * Collects the quoted #include names of source files below a root. included_name parses one line.
 * read_source_includes walks the tree, keeps the wanted files, runs each line through
 * included_name, and then sorts by relative path so the order does not depend on the directory
 * walk.
 */
#include "testing/source_includes.h"

#include <algorithm>
#include <fstream>

namespace tavorin::testing {

namespace fs = std::filesystem;

std::string included_name(std::string_view line) {
  std::size_t at = line.find_first_not_of(" \t");
  if (at == std::string_view::npos || line[at] != '#') return {};
  at = line.find_first_not_of(" \t", at + 1);
  // Spaces may stand before and after the '#'. The quote search starts after "include", so a line
  // with no quote after it yields "".
  if (at == std::string_view::npos || line.substr(at, 7) != "include") return {};
  const std::size_t open = line.find('"', at + 7);
  if (open == std::string_view::npos) return {};
  const std::size_t close = line.find('"', open + 1);
  if (close == std::string_view::npos) return {};
  return std::string(line.substr(open + 1, close - open - 1));
}

std::vector<SourceIncludes> read_source_includes(const fs::path& root) {
  std::vector<SourceIncludes> sources;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    fs::path relative = entry.path().lexically_relative(root);
    const std::string name = relative.filename().string();
    const bool source = name.ends_with(".h") || name.ends_with(".cpp") || name.ends_with(".c");
    // A file lying directly in the root has a one-element relative path ("x.h") and is skipped;
    // "a/x.h" has two elements and is kept.
    if (!source || name.ends_with("_test.cpp") || std::distance(relative.begin(), relative.end()) < 2)
      continue;
    SourceIncludes read{std::move(relative), {}};
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      if (std::string included = included_name(line); !included.empty())
        read.included.push_back(std::move(included));
    }
    sources.push_back(std::move(read));
  }
  std::sort(sources.begin(), sources.end(),
            [](const SourceIncludes& a, const SourceIncludes& b) { return a.file < b.file; });
  return sources;
}

}  // namespace tavorin::testing
