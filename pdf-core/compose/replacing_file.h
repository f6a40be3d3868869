// Writing a file so that the target holds either its former contents or the
// complete new file at every moment: the bytes go into a temporary file
// ".<name>.tavorin-tmp" beside the target, which is forced to disk and then
// renamed over the target.
#pragma once

#include <expected>
#include <string>

#include "document/core_error.h"

namespace tavorin::pdf {

// The temporary path for `target`: in its folder ("." when it has none),
// named "." + file name (invalid UTF-8 replaced) + ".tavorin-tmp", or
// ".output.pdf.tavorin-tmp" when the path has no file name.
std::string temporary_path_for(const std::string& target);

class ReplacingFile {
 public:
  // Creates the temporary file exclusively (a stale one left by a crash is
  // removed first; a symbolic link there is never followed). Refuses a
  // target that is a folder or holds a NUL byte. When the target exists its
  // permission bits are given to the new file. Io on every failure.
  static std::expected<ReplacingFile, CoreError> create(const std::string& target);

  ReplacingFile(ReplacingFile&& other) noexcept;
  ReplacingFile& operator=(ReplacingFile&&) = delete;
  ~ReplacingFile();  // not committed: the temporary file is closed and removed

  // The temporary file, open for writing.
  int fd() const { return fd_; }

  // Forces the file to disk, closes it, renames it over the target and
  // forces the folder entry to disk. On failure the temporary file is
  // removed and the target is untouched.
  std::expected<void, CoreError> commit();

 private:
  ReplacingFile(std::string target, std::string temporary, int fd)
      : target_(std::move(target)), temporary_(std::move(temporary)), fd_(fd) {}
  void discard();

  std::string target_;
  std::string temporary_;
  int fd_ = -1;
  bool done_ = false;
};

}  // namespace tavorin::pdf
