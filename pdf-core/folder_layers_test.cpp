// The folders of the PDF layer form a one-way stack: no folder includes,
// directly or through others, a folder that includes it back. Read from the
// #include lines of the sources (tests and test helpers left out, as they
// may reach anywhere).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "testing/source_includes.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;

// folder -> included folder -> one include that shows it ("a/x.cpp includes b/y.h").
using FolderGraph = std::map<std::string, std::map<std::string, std::string>>;

FolderGraph read_folder_graph(const fs::path& root) {
  FolderGraph graph;
  for (const testing::SourceIncludes& source : testing::read_source_includes(root)) {
    const std::string folder = source.file.begin()->string();
    if (folder == "testing") continue;
    graph[folder];
    for (const std::string& included : source.included) {
      const std::size_t slash = included.find('/');
      if (slash == std::string::npos) continue;
      const std::string target = included.substr(0, slash);
      if (target == folder || !fs::is_directory(root / target)) continue;
      graph[folder].try_emplace(target, source.file.string() + " includes " + included);
    }
  }
  return graph;
}

// Every cycle found by a depth-first walk, each as its folders in order with
// the include that leads from each to the next.
std::vector<std::string> find_cycles(const FolderGraph& graph) {
  enum class Mark { New, Open, Done };
  std::map<std::string, Mark> marks;
  std::vector<std::string> path;
  std::vector<std::string> cycles;
  auto visit = [&](auto&& self, const std::string& folder) -> void {
    marks[folder] = Mark::Open;
    path.push_back(folder);
    if (auto found = graph.find(folder); found != graph.end()) {
      for (const auto& [target, example] : found->second) {
        if (marks[target] == Mark::Open) {
          std::string text;
          auto at = std::find(path.begin(), path.end(), target);
          for (auto it = at; it != path.end(); ++it) {
            const std::string& next = (it + 1 == path.end()) ? target : *(it + 1);
            text += "\n  " + *it + " -> " + next + " (" + graph.at(*it).at(next) + ")";
          }
          cycles.push_back(text);
        } else if (marks[target] == Mark::New) {
          self(self, target);
        }
      }
    }
    path.pop_back();
    marks[folder] = Mark::Done;
  };
  for (const auto& [folder, targets] : graph) {
    if (marks[folder] == Mark::New) visit(visit, folder);
  }
  return cycles;
}

TEST(FolderLayers, ThePdfLayerFoldersIncludeEachOtherOneWayOnly) {
  const fs::path root = fs::path(TAVORIN_SOURCE_ROOT_FOR_TESTS) / "pdf-core";
  const FolderGraph graph = read_folder_graph(root);
  ASSERT_GT(graph.size(), 10u) << "no sources found under " << root;
  for (const std::string& cycle : find_cycles(graph)) ADD_FAILURE() << "folders include each other:" << cycle;
}

TEST(FolderLayers, ACycleThroughThreeFoldersIsFoundAndNamed) {
  testing::TempDir root;
  fs::create_directories(root / "low");
  fs::create_directories(root / "middle");
  fs::create_directories(root / "high");
  fs::create_directories(root / "testing");
  testing::write_file(root / "low/a.h", "#pragma once\n  #  include \"high/c.h\"\n");
  testing::write_file(root / "middle/b.cpp",
                      "#include \"middle/b.h\"\n#include \"low/a.h\"\n#include <vector>\n");
  testing::write_file(root / "high/c.cpp", "#include \"middle/b.h\"\n");
  // Tests and test helpers reach anywhere without making a cycle.
  testing::write_file(root / "low/a_test.cpp", "#include \"middle/b.h\"\n");
  testing::write_file(root / "testing/helper.h", "#include \"high/c.h\"\n");

  const auto cycles = find_cycles(read_folder_graph(root.path()));
  ASSERT_EQ(cycles.size(), 1u);
  EXPECT_NE(cycles[0].find("low/a.h includes high/c.h"), std::string::npos) << cycles[0];
  EXPECT_NE(cycles[0].find("middle/b.cpp includes low/a.h"), std::string::npos) << cycles[0];
  EXPECT_NE(cycles[0].find("high/c.cpp includes middle/b.h"), std::string::npos) << cycles[0];

  testing::write_file(root / "low/a.h", "#pragma once\n");
  EXPECT_TRUE(find_cycles(read_folder_graph(root.path())).empty());
}

}  // namespace
}  // namespace tavorin::pdf
