// Writing a file so that the target holds either its former contents or the
// complete new file at every moment: every write gets a temporary file of
// its own, created exclusively beside the target under a short random name
// when the first bytes are ready, which is forced to disk and then renamed
// over the target. Only that file is ever removed, so two writers to one
// target (two processes, two users of a shared folder) never destroy each
// other's work. A writer holds a lock on its file while it lives, so the
// files of writers that were killed are told apart and removed by the next
// write into that folder.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "errors/core_error.h"

namespace tavorin::pdf {

// The folder the temporary file goes into: the target's folder, "." when
// the path has none.
std::string temporary_folder_for(const std::string& target);

// Every temporary file's name ends so, after "." and ten random letters and
// digits: short whatever the target's name, so a target name of up to 255
// bytes can be written.
inline constexpr const char* kTemporarySuffix = ".tavorin-tmp";

// The reason for an existing target that is a FIFO, a device or a socket.
inline constexpr const char* kNotARegularFileText = "это не обычный файл (канал, устройство или сокет)";

// Whether `name` is a temporary file name this writer makes (".", ten letters
// or digits, kTemporarySuffix).
bool is_temporary_file_name(std::string_view name);

// Removes the temporary files in `folder` that writers of this user left
// behind when they were killed: files with a temporary name, owned by this
// user, on which no living writer holds its lock. Never follows a link;
// failures are ignored.
void remove_abandoned_temporary_files(const std::string& folder);

class ReplacingFile {
 public:
  // Checks the target and decides where the file goes; creates nothing yet.
  // A target that is a symbolic link (or a chain of them) is the file the
  // link points at: that file is replaced and the link stays. Refuses a
  // target that is a folder, a FIFO, a device or a socket
  // (kNotARegularFileText), or holds a NUL byte. Errors are Io, worded with
  // the target's name (CoreError::io_saving).
  static std::expected<ReplacingFile, CoreError> prepare(const std::string& target);
  // prepare, then open.
  static std::expected<ReplacingFile, CoreError> create(const std::string& target);

  ReplacingFile(ReplacingFile&& other) noexcept;
  ReplacingFile& operator=(ReplacingFile&&) = delete;
  ~ReplacingFile();  // not committed: the temporary file is closed and removed

  // Creates the temporary file (once; later calls do nothing), first
  // removing abandoned ones in its folder. When the target exists its
  // permission bits are given to the new file.
  std::expected<void, CoreError> open();
  bool is_open() const { return fd_ >= 0; }

  // The temporary file, open for writing; -1 before open().
  int fd() const { return fd_; }
  // Its path; empty before open().
  const std::string& temporary_path() const { return temporary_; }
  // The file that is replaced (the target with its links followed).
  const std::string& replaced_path() const { return target_; }
  // The name errors show: the target's own file name, as the user chose it.
  const std::string& shown_name() const { return shown_name_; }

  // Opens the file if nothing was written, forces it to disk, renames it
  // over the target, closes it and forces the folder entry to disk. On
  // failure the temporary file is removed and the target is untouched.
  std::expected<void, CoreError> commit();

 private:
  ReplacingFile(std::string target, std::string shown_name, mode_t mode, bool keep_mode)
      : target_(std::move(target)), shown_name_(std::move(shown_name)), mode_(mode), keep_mode_(keep_mode) {}
  void discard();
  CoreError failure(int error_number) const { return CoreError::io_saving(shown_name_, error_number); }

  std::string target_;
  std::string shown_name_;
  std::string temporary_;
  mode_t mode_ = 0666;
  bool keep_mode_ = false;
  int fd_ = -1;
  bool done_ = false;
};

}  // namespace tavorin::pdf
