// The private files a document is printed from. The page writes the
// document into a path handed out here (in a folder only this user can
// enter), asks the print facility to print it, and every such file is
// removed when its job ends, when the page gives it up, or when the
// application ends. Only paths handed out here are ever printed or removed.
#pragma once

#include <expected>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace tavorin::shell {

class PrintFiles {
 public:
  // Folders are made inside `root` (normally the temporary folder).
  explicit PrintFiles(std::filesystem::path root);
  ~PrintFiles();  // removes what is left
  PrintFiles(const PrintFiles&) = delete;
  PrintFiles& operator=(const PrintFiles&) = delete;

  // A new path "<root>/tavorin-print-XXXXXX/<name>" in a folder made with
  // mode 0700; the file itself is not created. Fails with the system's text.
  std::expected<std::string, std::string> prepare(std::string_view name = "document.pdf");
  // Whether `path` was handed out and not removed yet.
  bool owns(std::string_view path) const;
  // Removes the file, anything the writer left beside it, and its folder;
  // forgets the path. Paths not handed out are left alone.
  void remove(std::string_view path);

 private:
  std::filesystem::path root_;
  std::set<std::string, std::less<>> paths_;
};

}  // namespace tavorin::shell
