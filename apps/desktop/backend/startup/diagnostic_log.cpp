/*
 * Keeps the diagnostic log to one record per line. one_log_line escapes or blanks every line break
 * in a text, and append_diagnostic_line creates the folder, opens the log for appending, narrows
 * its permissions and writes the escaped text with its feed in a single write. selftest_mode only
 * reads the environment.
 */
#include "startup/diagnostic_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <span>
#include <string>

#include "files/write_all_fd.h"
#include "identity/private_dirs.h"

namespace tavorin::backend {

std::string one_log_line(std::string_view text) {
  std::string line;
  line.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // The tail from i lets a multi-byte separator match at its first byte; for example
    // "a\xE2\x80\xA8b" becomes "a b".
    const std::string_view rest = text.substr(i);
    if (c == '\n') {
      line += "\\n";
    } else if (c == '\r') {
      line += "\\r";
    } else if (c == '\v' || c == '\f') {
      line += ' ';
    } else if (rest.starts_with("\xC2\x85")) {  // U+0085
      line += ' ';
      // Skips the one continuation byte; the loop's ++i then moves past the whole two-byte
      // sequence.
      i += 1;
    } else if (rest.starts_with("\xE2\x80\xA8") || rest.starts_with("\xE2\x80\xA9")) {  // U+2028, U+2029
      line += ' ';
      // Skips two more bytes, so the whole three-byte sequence becomes a single space.
      i += 2;
    } else {
      line += c;
    }
  }
  return line;
}

std::expected<std::filesystem::path, pdf::CoreError> append_diagnostic_line(
    const std::filesystem::path& folder, std::string_view line) {
  if (auto created = platform::create_private_dirs(folder); !created) {
    return std::unexpected(pdf::CoreError::io(created.error()));
  }
  const std::filesystem::path path = folder / kDiagnosticLogName;
  // O_NOFOLLOW makes the open fail when the log itself is a symbolic link; 0600 applies only when
  // the file is created.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return std::unexpected(pdf::CoreError::io_errno(errno));
  struct stat info {};
  // An existing log with group or other bits loses them, so 0644 becomes 0600; if fstat or fchmod
  // fails, the write still goes ahead.
  if (::fstat(fd, &info) == 0 && (info.st_mode & 077) != 0) (void)::fchmod(fd, info.st_mode & 0700);
  // One write for the line and its line feed, so lines from two writers never interleave.
  std::string record = one_log_line(line);
  record += '\n';
  const auto written =
      pdf::write_all_fd(fd, std::span(reinterpret_cast<const std::uint8_t*>(record.data()), record.size()));
  ::close(fd);
  // The descriptor is already closed on both paths.
  if (!written) return std::unexpected(pdf::CoreError::io(written.error()));
  return path;
}

bool selftest_mode() { return std::getenv("TAVORIN_SELFTEST") != nullptr; }

}  // namespace tavorin::backend
