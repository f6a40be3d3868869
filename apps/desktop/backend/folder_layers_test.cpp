// The backend's folders form an ordered stack: a file includes only its own
// folder and folders below it. Read from the #include lines of the sources
// (tests left out, as they may reach anywhere). The shell's folders count
// one by one ("shell/gtk"), as the shell includes them by their own names
// ("core/ipc_request.h"). An include that names no file of the backend
// (the PDF layer's, generated headers) plays no part.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "testing/source_includes.h"
#include "testing/test_support.h"

namespace tavorin::backend {
namespace {

namespace fs = std::filesystem;

// The stack, lowest first. The README's "Layers" block lists the same
// folders, highest first.
constexpr std::array<std::string_view, 16> kLayers{"json",
                                                   "identity",
                                                   "state",
                                                   "system",
                                                   "startup",
                                                   "library",
                                                   "protocol",
                                                   "args",
                                                   "commands",
                                                   "shell/core",
                                                   "shell/updater",
                                                   "shell/gtk",
                                                   "shell/web_extension",
                                                   "tools",
                                                   "fuzz",
                                                   "testing"};

// The folder of a path inside the backend ("shell/gtk/x.cpp" -> "shell/gtk").
std::string folder_of(const fs::path& relative) {
  auto part = relative.begin();
  std::string folder = part->string();
  if (folder == "shell" && std::distance(relative.begin(), relative.end()) > 2)
    folder += "/" + (++part)->string();
  return folder;
}

// The backend file an include names, from the include roots a file of
// `folder` has (the backend, and the shell's own for the shell), or nothing.
std::optional<fs::path> resolve(const fs::path& root, const std::string& folder, const std::string& name) {
  if (name.find('/') == std::string::npos) return std::nullopt;
  if (fs::is_regular_file(root / name)) return fs::path(name);
  if (folder.starts_with("shell/") && fs::is_regular_file(root / "shell" / name))
    return fs::path("shell") / name;
  return std::nullopt;
}

std::optional<std::size_t> layer_of(std::span<const std::string_view> layers, const std::string& folder) {
  const auto found = std::find(layers.begin(), layers.end(), folder);
  if (found == layers.end()) return std::nullopt;
  return static_cast<std::size_t>(found - layers.begin());
}

// Each fault as one line: an include of a folder above the file's own, or a
// folder the stack does not list.
std::vector<std::string> layer_faults(const fs::path& root, std::span<const std::string_view> layers) {
  std::vector<std::string> faults;
  std::vector<std::string> unlisted;
  for (const tavorin::testing::SourceIncludes& source : tavorin::testing::read_source_includes(root)) {
    const std::string folder = folder_of(source.file);
    const auto own = layer_of(layers, folder);
    if (!own) {
      if (std::find(unlisted.begin(), unlisted.end(), folder) == unlisted.end()) unlisted.push_back(folder);
      continue;
    }
    for (const std::string& included : source.included) {
      const auto target = resolve(root, folder, included);
      if (!target) continue;
      const std::string target_folder = folder_of(*target);
      const auto layer = layer_of(layers, target_folder);
      if (layer && *layer > *own)
        faults.push_back(source.file.string() + " includes " + included + " (" + target_folder +
                         " is above " + folder + ")");
    }
  }
  for (const std::string& folder : unlisted)
    faults.push_back("the folder " + folder + " has no place in the stack");
  std::sort(faults.begin(), faults.end());
  return faults;
}

// The folder names of the README's "Layers" block, highest first.
std::vector<std::string> readme_layers(const fs::path& readme) {
  std::vector<std::string> names;
  std::ifstream in(readme);
  bool in_section = false;
  bool in_block = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("## ")) in_section = line == "## Layers";
    if (!in_section) continue;
    if (line.starts_with("```")) {
      if (in_block) break;
      in_block = true;
      continue;
    }
    if (in_block && !line.empty() && line[0] != ' ') names.push_back(line.substr(0, line.find(' ')));
  }
  return names;
}

const fs::path kBackend = fs::path(TAVORIN_SOURCE_ROOT_FOR_TESTS) / "apps/desktop/backend";

TEST(FolderLayers, TheBackendFoldersIncludeOnlyFoldersBelowThem) {
  ASSERT_TRUE(fs::is_directory(kBackend / "protocol")) << "no sources found under " << kBackend;
  for (const std::string& fault : layer_faults(kBackend, kLayers)) ADD_FAILURE() << fault;
}

TEST(FolderLayers, TheReadmeListsTheSameStack) {
  std::vector<std::string> expected(kLayers.rbegin(), kLayers.rend());
  EXPECT_EQ(readme_layers(kBackend / "README.md"), expected);
}

TEST(FolderLayers, AnIncludeUpwardsAndAnUnlistedFolderAreNamed) {
  tavorin::testing::TempDir root;
  for (const char* folder : {"low", "high", "shell/core", "shell/gtk", "extra"})
    fs::create_directories(root / folder);
  const std::array<std::string_view, 4> layers{"low", "shell/core", "shell/gtk", "high"};
  tavorin::testing::write_file(root / "low/a.h",
                               "#pragma once\n  #  include \"high/c.h\"\n#include <vector>\n");
  tavorin::testing::write_file(root / "high/c.h", "#include \"low/a.h\"\n#include \"errors/core_error.h\"\n");
  // The shell names its own folders without "shell/".
  tavorin::testing::write_file(root / "shell/core/d.h", "#include \"gtk/e.h\"\n#include \"low/a.h\"\n");
  tavorin::testing::write_file(root / "shell/gtk/e.h", "#include \"core/d.h\"\n");
  tavorin::testing::write_file(root / "extra/f.h", "#include \"low/a.h\"\n");
  // Tests reach anywhere.
  tavorin::testing::write_file(root / "low/a_test.cpp", "#include \"high/c.h\"\n");

  const std::vector<std::string> expected{
      "low/a.h includes high/c.h (high is above low)",
      "shell/core/d.h includes gtk/e.h (shell/gtk is above shell/core)",
      "the folder extra has no place in the stack",
  };
  EXPECT_EQ(layer_faults(root.path(), layers), expected);
}

}  // namespace
}  // namespace tavorin::backend
