// Writing a file so that the target holds either its former contents or the
// complete new file at every moment: every write gets a temporary file of
// its own, created exclusively beside the target under a short random name,
// which is forced to disk and then renamed over the target. Only that file
// is ever removed, so two writers to one target (two processes, two users
// of a shared folder) never destroy each other's work.
#pragma once

#include <expected>
#include <string>

#include "errors/core_error.h"

namespace tavorin::pdf {

// The folder the temporary file goes into: the target's folder, "." when
// the path has none.
std::string temporary_folder_for(const std::string& target);

// Every temporary file's name ends so, after "." and ten random letters and
// digits: short whatever the target's name, so a target name of up to 255
// bytes can be written.
inline constexpr const char* kTemporarySuffix = ".tavorin-tmp";

// The Io text for an existing target that is a FIFO, a device or a socket.
inline constexpr const char* kNotARegularFileText = "это не обычный файл (канал, устройство или сокет)";

class ReplacingFile {
 public:
  // Creates a temporary file of this write's own, exclusively (an existing
  // file of that name is never opened, followed or removed: another name
  // is drawn). Refuses a target that is a folder, a FIFO, a device or a
  // socket (kNotARegularFileText; links are followed), or holds a NUL byte.
  // When the target exists its permission bits are given to the new file.
  // Io on every failure.
  static std::expected<ReplacingFile, CoreError> create(const std::string& target);

  ReplacingFile(ReplacingFile&& other) noexcept;
  ReplacingFile& operator=(ReplacingFile&&) = delete;
  ~ReplacingFile();  // not committed: the temporary file is closed and removed

  // The temporary file, open for writing.
  int fd() const { return fd_; }
  // Its path.
  const std::string& temporary_path() const { return temporary_; }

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
