/*
 * Walks font folders and reads just enough of each font file to list it, never a whole file.
 * scan_font_dir recurses through folders, filters names by extension and UTF-8 validity, and hands
 * each candidate to read_font_file_entry. That function opens the file, follows a collection
 * header to its first font, reads the table records, then uses read_table (find_record plus
 * read_at) to pull the 'name', 'cmap' and, when needed, 'OS/2' tables at capped lengths. Every
 * read goes through read_at, which refuses ranges outside the size fstat reported at open.
 */
#include "fonts/font_folder_scan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "fonts/character_map.h"
#include "fonts/font_names.h"
#include "fonts/font_style.h"
#include "fonts/sfnt_bytes.h"
#include "text/utf8.h"

namespace tavorin::fonts {

namespace {

// An open file descriptor, closed when it goes.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  // Copies are deleted so one descriptor is never closed twice.
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads exactly `length` bytes at `offset`; nothing when the file ends first
// or a read fails. The buffer is taken only for bytes that lie inside the
// file's size (`file_size`, from when it was opened), so a short file that
// claims a large table costs nothing.
std::optional<std::vector<std::uint8_t>> read_at(int fd, std::uint64_t file_size, std::uint64_t offset,
                                                 std::size_t length) {
  // The range is checked against the file size before the buffer is allocated, so a claimed range
  // past the end returns nothing without allocating.
  if (!fits(offset, length, file_size)) return std::nullopt;
  std::vector<std::uint8_t> buffer(length);
  std::size_t done = 0;
  while (done < length) {
    // off_t is signed, so an offset above INT64_MAX cannot be passed to pread.
    if (offset + done > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    // pread reads at an explicit offset and leaves the descriptor's file position alone, so reads
    // can come in any order.
    const ssize_t got = ::pread(fd, buffer.data() + done, length - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    // End of file before `length` bytes counts as a failure like an error, so a file that shrank
    // since fstat yields nothing.
    if (got <= 0) return std::nullopt;
    done += static_cast<std::size_t>(got);
  }
  return buffer;
}

std::optional<TableRecord> find_record(Bytes records, std::string_view tag) {
  // Records are walked in steps of kTableRecordSize and the first one with the tag wins; a partial
  // record at the end is ignored.
  for (std::size_t at = 0; at + kTableRecordSize <= records.size(); at += kTableRecordSize) {
    if (!tag_at(records, at, tag)) continue;
    TableRecord record;
    std::copy_n(tag.begin(), 4, record.tag.begin());
    // Offset and length sit at bytes 8 and 12 of a record, after the tag and the checksum.
    record.offset = u32_at(records, at + 8);
    record.length = u32_at(records, at + 12);
    return record;
  }
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> read_table(int fd, std::uint64_t file_size, Bytes records,
                                                    std::string_view tag, std::uint32_t limit) {
  const auto record = find_record(records, tag);
  if (!record) return std::nullopt;
  // Only the first `limit` bytes of a longer table are asked for: a 2 MiB 'name' table yields its
  // first 1 MiB, but a record claiming more than the file holds fails whole, since read_at needs
  // every byte asked for.
  return read_at(fd, file_size, record->offset, std::min(record->length, limit));
}

bool has_font_extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // A dot at 0 is a name like ".ttf" with no stem; "F." gives an empty extension, refused below.
  if (dot == std::string_view::npos || dot == 0) return false;
  std::string extension(name.substr(dot + 1));
  if (extension.empty() || !text::is_valid_utf8(extension)) return false;
  for (char& c : extension) {
    // Only ASCII letters are lowered, so "A.TTF" and "B.Otf" match, while "ttf2" and "woff" do
    // not.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension == "ttf" || extension == "otf" || extension == "ttc";
}

std::string join_path(const std::string& folder, std::string_view name) {
  std::string path = folder;
  // "fonts" and "fonts/" both give "fonts/A.ttf".
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

}  // namespace

std::optional<FontEntry> read_font_file_entry(const std::string& path) {
  // O_NONBLOCK lets a FIFO named like a font open without waiting, and the fstat check then drops
  // it.
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  const auto size = static_cast<std::uint64_t>(info.st_size);

  auto header = read_at(file.get(), size, 0, kDirectoryHeaderSize);
  if (!header) return std::nullopt;
  std::uint64_t directory = 0;
  // For a collection, the u32 just after the header is the offset of the first font's directory,
  // whose header then replaces this one; the table offsets in its records count from the file's
  // start, so the reads below are the same for both kinds.
  if (tag_at(*header, 0, "ttcf")) {
    const auto offset = read_at(file.get(), size, kDirectoryHeaderSize, 4);
    if (!offset) return std::nullopt;
    directory = u32_at(*offset, 0);
    header = read_at(file.get(), size, directory, kDirectoryHeaderSize);
    if (!header) return std::nullopt;
  }
  // The table count sits at byte 4 of the directory.
  const std::uint16_t num_tables = u16_at(*header, 4);
  if (num_tables == 0 || num_tables > kMaxFontTables) return std::nullopt;
  const auto records =
      read_at(file.get(), size, directory + kDirectoryHeaderSize, std::size_t{num_tables} * kTableRecordSize);
  if (!records) return std::nullopt;

  const auto name_table = read_table(file.get(), size, *records, "name", kMaxNameTableRead);
  if (!name_table) return std::nullopt;
  auto family = read_font_family_name(*name_table);
  // Without a family name, the file cannot be listed, so it gets no entry.
  if (!family) return std::nullopt;

  FontEntry entry;
  // A missing or unreadable 'cmap' leaves both coverage flags false without dropping the entry.
  if (const auto cmap = read_table(file.get(), size, *records, "cmap", kMaxCmapTableRead)) {
    entry.cyrillic = covers_cyrillic(*cmap);
    entry.latin = covers_latin(*cmap);
  }
  entry.style = style_from_file_name(path, *family);
  // E.g. family "Sans Face" and file "SansFace.ttf": the file name does not begin with the family,
  // so the font itself is asked whether the face is regular; a subfamily "Book" says yes and the
  // style is dropped.
  if (entry.style && !file_name_begins_with_family(path, *family)) {
    auto regular = subfamily_says_regular(*name_table);
    if (!regular) {
      if (const auto os2 = read_table(file.get(), size, *records, "OS/2", kOs2BytesNeeded)) {
        regular = os2_says_regular(*os2);
      }
    }
    // Both "not regular" and no answer keep the file-name style: "sansface.ttf" with neither a
    // subfamily nor an 'OS/2' table keeps "sansface".
    if (regular.value_or(false)) entry.style.reset();
  }
  entry.name = std::move(*family);
  entry.path = path;
  return entry;
}

void scan_font_dir(const std::string& folder, std::uint8_t depth, std::vector<FontEntry>& entries) {
  // The given folder is depth 0; a call at depth 4 returns before opening anything, which also
  // ends symbolic-link cycles.
  if (depth > kMaxFontFolderDepth) return;
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) return;
  while (const dirent* item = ::readdir(listing)) {
    const std::string_view name = item->d_name;
    if (name == "." || name == "..") continue;
    // A path the page cannot show as text is of no use to it.
    if (!text::is_valid_utf8(name)) continue;
    const std::string path = join_path(folder, name);
    struct stat info {};
    // stat follows symbolic links; folders are recursed before the extension check, so a folder
    // named "folder.ttf" is descended, and a failed stat falls through to the file checks.
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      scan_font_dir(path, static_cast<std::uint8_t>(depth + 1), entries);
      continue;
    }
    if (!has_font_extension(name)) continue;
    // The folder part of the path comes from the caller and may itself be invalid UTF-8.
    if (!text::is_valid_utf8(path)) continue;
    // A file that fails any check is dropped without a trace.
    if (auto entry = read_font_file_entry(path)) entries.push_back(std::move(*entry));
  }
  ::closedir(listing);
}

}  // namespace tavorin::fonts
