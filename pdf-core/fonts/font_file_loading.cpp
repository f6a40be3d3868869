/*
 * Reads a font file the user picked, whole, and checks it before its bytes and a display name go
 * back. load_font_file opens and stats the file, refuses folders, non-regular files and files over
 * the size limit before reading anything, then reads the bytes in a loop. The bytes then go to
 * looks_like_font_file, which checks the table directory through the sfnt_bytes helpers, and to
 * font_display_name, which takes the family name or else the file's stem. Every refusal comes back
 * as a CoreError in the expected.
 */
#include "fonts/font_file_loading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "fonts/font_folder_scan.h"
#include "fonts/font_names.h"
#include "text/utf8.h"

namespace tavorin::fonts {

namespace {

// Accepts the TrueType version number or one of the three tags at the directory's start; when the
// first four bytes cannot be read, the answer is false.
bool known_sfnt_version(Bytes file, std::uint64_t directory) {
  const auto version = read_u32(file, directory);
  return version && (*version == 0x00010000u || tag_at(file, directory, "OTTO") ||
                     tag_at(file, directory, "true") || tag_at(file, directory, "typ1"));
}

}  // namespace

bool looks_like_font_file(Bytes file) {
  const auto directory = first_font_directory(file);
  if (!directory || !known_sfnt_version(file, *directory)) return false;
  const auto num_tables = read_u16(file, *directory + 4);
  // A count that cannot be read, zero tables or more than kMaxFontTables all refuse the file.
  if (!num_tables || *num_tables == 0 || *num_tables > kMaxFontTables) return false;
  const std::uint64_t records = *directory + kDirectoryHeaderSize;
  // The whole record array is checked first, so every record the loop below reads lies inside the
  // file.
  if (!fits(records, std::uint64_t{*num_tables} * kTableRecordSize, file.size())) return false;
  for (std::uint32_t i = 0; i < *num_tables; ++i) {
    const std::size_t record = static_cast<std::size_t>(records) + kTableRecordSize * i;
    // Each record's offset and length must describe a table inside the file as `fits` judges it; a
    // font with its last bytes cut off fails here once its last table runs past the end.
    if (!fits(u32_at(file, record + 8), u32_at(file, record + 12), file.size())) return false;
  }
  return true;
}

std::string font_display_name(Bytes file, const std::string& path) {
  const TableInFile name_table = find_table_in_file(file, "name");
  if (name_table.outcome == TableLookup::Found) {
    if (auto family = read_font_family_name(name_table.table)) return std::move(*family);
  }
  const std::filesystem::path file_name = std::filesystem::path(path).filename();
  // A path ending in a separator, such as "fonts/", has an empty file name and gets the default
  // name.
  if (file_name.empty()) return "Шрифт";
  // The stem drops only the last extension, so "Inter.v4.ttf" gives "Inter.v4"; invalid UTF-8 in
  // it is repaired, not refused.
  return text::utf8_lossy(file_name.stem().native());
}

std::expected<FontFileContents, pdf::CoreError> load_font_file(const std::string& path) {
  // O_NONBLOCK keeps open from waiting for a writer when the path is a FIFO; the file type check
  // below then refuses it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::unexpected(pdf::CoreError::io_errno(errno));
  // Closes the descriptor on every return below, the error returns included.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::unexpected(pdf::CoreError::io_errno(errno));
  // A folder opens read-only without error, so it is told apart here and reported with the
  // system's EISDIR reason.
  if (S_ISDIR(info.st_mode)) return std::unexpected(pdf::CoreError::io_errno(EISDIR));
  if (!S_ISREG(info.st_mode)) {
    // A FIFO or a device is never read: it could block or never end.
    return std::unexpected(
        pdf::CoreError::malformed("файл не является шрифтом TrueType или OpenType: " + path));
  }
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (size == 0) return std::unexpected(pdf::CoreError::malformed("файл шрифта пуст: " + path));
  // The size comes from fstat, so an oversized file is refused before any buffer is taken; a file
  // of exactly kMaxFontFileSize passes.
  if (size > kMaxFontFileSize) {
    return std::unexpected(pdf::CoreError::malformed(kFontFileTooLargeText + path));
  }

  FontFileContents contents;
  contents.bytes.resize(static_cast<std::size_t>(size));
  std::size_t done = 0;
  while (done < contents.bytes.size()) {
    const ssize_t got = ::read(fd, contents.bytes.data() + done, contents.bytes.size() - done);
    // An interrupted read is retried, and short reads add up until the buffer is full.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected(pdf::CoreError::io_errno(errno));
    if (got == 0) break;  // the file shrank while read
    done += static_cast<std::size_t>(got);
  }
  // Trims the buffer to what was read, so a file that shrank is judged by the bytes it still had;
  // if none remained, it counts as empty.
  contents.bytes.resize(done);
  if (contents.bytes.empty()) {
    return std::unexpected(pdf::CoreError::malformed("файл шрифта пуст: " + path));
  }
  if (!looks_like_font_file(contents.bytes)) {
    return std::unexpected(
        pdf::CoreError::malformed("файл не является шрифтом TrueType или OpenType: " + path));
  }
  contents.name = font_display_name(contents.bytes, path);
  return contents;
}

}  // namespace tavorin::fonts
