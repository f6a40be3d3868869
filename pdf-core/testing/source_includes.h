// The quoted #include lines of a source tree, read for the folder-layer tests
// of the PDF layer and of the backend: each source file (.h, .cpp, .c) in a
// folder below the root, tests (*_test.cpp) left out as they may reach
// anywhere, with the names it includes in quotes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin::testing {

// The quoted name of an #include line ("a/b.h" of `#  include "a/b.h"`), or
// nothing for any other line and for an include in angle brackets.
std::string included_name(std::string_view line);

struct SourceIncludes {
  std::filesystem::path file;         // relative to the root, at least one folder deep
  std::vector<std::string> included;  // its quoted includes, in order
};

// Every source file below `root` that lies in a folder, sorted by path.
std::vector<SourceIncludes> read_source_includes(const std::filesystem::path& root);

}  // namespace tavorin::testing
