// The private files a document is printed from. The page writes the
// document into a path handed out here (a file only this user may read, in
// a folder only this user can enter), asks the print facility to print it,
// and every such file is removed when its job ends, when the page gives it
// up, or when the application ends in any way that can still run code (see
// exit_cleanup.h). Each folder stays locked while its process lives, so a
// later start can tell the folders of an application that ended without
// removing them and clear those. Only paths handed out here are ever
// printed or removed.
#pragma once

#include <time.h>

#include <expected>
#include <filesystem>
#include <map>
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

  // A new path "<root>/tavorin-print-XXXXXX/<name>": the folder is made
  // with mode 0700 and locked for the life of the process, the file is
  // created empty with mode 0600 (a writer that replaces it keeps that
  // mode). Fails with the system's text.
  std::expected<std::string, std::string> prepare(std::string_view name = "document.pdf");
  // Whether `path` was handed out and not removed yet.
  bool owns(std::string_view path) const;
  // Removes the file, anything the writer left beside it, and its folder;
  // forgets the path. Paths not handed out are left alone.
  void remove(std::string_view path);

  // Removes the print folders in `root` left by runs of the application
  // that have ended: folders of this user named as prepare names them,
  // which no living process holds locked and which were made before
  // `started`, this run's start on the system clock (a folder another run
  // is making this moment is not locked yet). Anything else is left alone, links above all.
  static void remove_stale(const std::filesystem::path& root, const timespec& started);

 private:
  struct Prepared {
    int folder_fd = -1;  // holds the folder's lock
    int exit_slot = -1;
  };

  std::filesystem::path root_;
  std::map<std::string, Prepared, std::less<>> paths_;
};

}  // namespace tavorin::shell
