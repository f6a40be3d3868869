/*
 * Unpacks a .tar.zst release into a folder opened once as a descriptor, placing every entry
 * relative to folder descriptors rather than by joined path strings. unpack_release_archive opens
 * the target folder and the archive file, then hands both to Unpacker, whose run loop reads each
 * header and passes it to place. place checks the path and its single top folder, walks to the
 * parent with open_parent, and dispatches to make_folder, write_file, link_to or symlinkat. Across
 * entries the Unpacker keeps the top folder's name, whether that top was seen as a real folder,
 * and running counts of entries and announced bytes.
 */
#include "updater/update_unpack.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin::shell {

namespace fs = std::filesystem;

namespace {

// Move-only owner of one descriptor, closed on destruction, so each descriptor has a single owner.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  // Swapping hands the old descriptor to `other`, which closes it when it dies; in open_parent,
  // `at = Fd(next)` closes the previously opened folder this way.
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

using Archive = std::unique_ptr<archive, decltype(&archive_read_free)>;

// Every refusal carries BadArchive and a detail that reads as a sentence beginning "the downloaded
// update".
std::unexpected<UpdateError> refused(std::string detail) {
  return update_failure(UpdateErrorCode::BadArchive, "the downloaded update " + detail);
}

// The path's parts, "." and empty ones left out; nothing for an absolute
// path or one that climbs with "..".
std::optional<std::vector<std::string>> path_parts(std::string_view path) {
  if (path.empty() || path.front() == '/') return std::nullopt;
  std::vector<std::string> parts;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    // A ".." anywhere refuses the whole path, even one that would stay inside, such as
    // "top/bin/../x".
    if (part == "..") return std::nullopt;
    // Empty parts from doubled slashes and "." parts are dropped: "top/./bin//x" yields {"top",
    // "bin", "x"}.
    if (!part.empty() && part != ".") parts.emplace_back(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  // A path of only "." parts or slashes, such as "./", names nothing and is refused like a climb.
  if (parts.empty()) return std::nullopt;
  return parts;
}

// A link target that resolves inside the top folder from a link whose folder
// lies `depth` levels below it: relative, its ".." parts only at the front
// (so they climb real folders, never out of a followed link) and no more of
// them than `depth`.
bool link_stays_inside(std::string_view target, std::size_t depth) {
  if (target.empty() || target.front() == '/') return false;
  std::size_t climbs = 0;
  bool named = false;
  while (!target.empty()) {
    const std::size_t slash = target.find('/');
    const std::string_view part = target.substr(0, slash);
    if (part == "..") {
      // A ".." after a real name could climb out of a link already followed, so it is refused:
      // "b/../x" fails even when b links to ".". Counting climbs, a link in top/bin (depth 1) may
      // use "../x" but not "../../x".
      if (named || ++climbs > depth) return false;
    } else if (!part.empty() && part != ".") {
      named = true;
    }
    if (slash == std::string_view::npos) break;
    target.remove_prefix(slash + 1);
  }
  return true;
}

// Holds the state of one unpacking; run reads the opened reader through to its end or to the first
// refusal.
class Unpacker {
 public:
  Unpacker(Fd root, const UnpackLimits& limits) : root_(std::move(root)), limits_(limits) {}

  UpdateResult<std::string> run(archive* reader) {
    archive_entry* entry = nullptr;
    while (true) {
      const int status = archive_read_next_header(reader, &entry);
      if (status == ARCHIVE_EOF) break;
      // Statuses below ARCHIVE_WARN are failures; a warning lets the entry through.
      if (status < ARCHIVE_WARN) return refused(fmt::format("cannot be unpacked: {}", error_of(reader)));
      // Counted before placing, so with max_entries 3 the fourth header is refused after three
      // entries were placed.
      if (++entries_ > limits_.max_entries)
        return refused(fmt::format("holds more than {} entries", limits_.max_entries));
      if (auto placed = place(reader, entry); !placed) return std::unexpected(placed.error());
    }
    // top_ stays empty only when no header was read at all.
    if (top_.empty()) return refused("is empty");
    // top_is_folder_ is set by a listed top folder entry or by open_parent creating the top on the
    // way to a deeper entry.
    if (!top_is_folder_) return refused("has no top folder");
    return top_;
  }

 private:
  static std::string error_of(archive* reader) {
    const char* text = archive_error_string(reader);
    return text ? text : "unknown error";
  }

  UpdateResult<void> place(archive* reader, archive_entry* entry) {
    const char* raw_path = archive_entry_pathname(entry);
    // A null pathname leaves `shown` empty and `parts` unset, so it is refused as leaving its
    // folder.
    const std::string shown = raw_path ? raw_path : "";
    auto parts = raw_path ? path_parts(raw_path) : std::nullopt;
    if (!parts) return refused(fmt::format("holds the path \"{}\", which leaves its folder", shown));
    // The first entry fixes the top name; every later entry must start with it.
    if (top_.empty()) top_ = parts->front();
    if (parts->front() != top_) return refused("holds more than one top folder");

    const char* hardlink = archive_entry_hardlink(entry);
    const mode_t type = archive_entry_filetype(entry);
    // A one-part entry is the top itself; only a plain folder entry is accepted there, never a
    // link, hard link or file.
    if (parts->size() == 1) {
      if (hardlink || type != AE_IFDIR) return refused(fmt::format("has \"{}\" on top, not a folder", shown));
      top_is_folder_ = true;
    }
    // For a one-part path this is a duplicate of the root descriptor, so the top is made directly
    // in the unpacking folder.
    auto parent = open_parent(*parts);
    if (!parent) return std::unexpected(parent.error());
    const std::string& name = parts->back();
    // Only the permission bits a user sets: no set-ID, no sticky bit.
    const mode_t mode = archive_entry_perm(entry) & 0777;

    if (hardlink) return link_to(*parent, name, hardlink, shown);
    switch (type) {
      // Adding 0700 keeps the folder writable and searchable by its owner so entries below it can
      // still be made: 0555 becomes 0755.
      case AE_IFDIR: return make_folder(*parent, name, mode | 0700, shown);
      case AE_IFLNK: {
        const char* target = archive_entry_symlink(entry);
        // A one-part link was refused above, so parts has at least two items; size minus 2 counts
        // the folders between the top and the link, e.g. top/bin/up gives depth 1.
        if (!target || !link_stays_inside(target, parts->size() - 2))
          return refused(fmt::format("holds the link \"{}\", which points outside it", shown));
        // The target text is stored as given, not resolved.
        if (::symlinkat(target, parent->get(), name.c_str()) != 0) return failed("link", shown);
        return {};
      }
      case AE_IFREG: return write_file(reader, entry, *parent, name, mode, shown);
      default:
        return refused(
            fmt::format("holds \"{}\", which is no file, folder or link (a device, pipe or socket)", shown));
    }
  }

  // Reads errno, so it must be called straight after the failing call.
  std::unexpected<UpdateError> failed(std::string_view what, const std::string& path) {
    return update_failure(
        UpdateErrorCode::Disk,
        fmt::format("the {} \"{}\" of the update could not be made: {}", what, path, std::strerror(errno)));
  }

  // The folder holding the entry, walked part by part without following a
  // link; folders the archive did not list are made on the way.
  UpdateResult<Fd> open_parent(const std::vector<std::string>& parts) {
    // A duplicate, so replacing `at` while walking never closes root_.
    Fd at(::dup(root_.get()));
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
      // O_NOFOLLOW makes a link anywhere on the path fail instead of being followed, so
      // "into/planted" with "into" a link is refused below.
      int next = ::openat(at.get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      // Only a missing part is created, always with mode 0755; creating the top here counts as
      // seeing it as a folder.
      if (next < 0 && errno == ENOENT && ::mkdirat(at.get(), parts[i].c_str(), 0755) == 0) {
        if (i == 0) top_is_folder_ = true;
        next = ::openat(at.get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      }
      // Also reached when mkdirat itself failed, leaving `next` negative.
      if (next < 0)
        return refused(fmt::format("reaches \"{}\" through something that is not a folder", parts[i]));
      at = Fd(next);
    }
    return at;
  }

  UpdateResult<void> make_folder(const Fd& parent, const std::string& name, mode_t mode,
                                 const std::string& shown) {
    if (::mkdirat(parent.get(), name.c_str(), mode) != 0) {
      struct stat facts {};
      // An existing folder is accepted (listed twice, or made earlier by open_parent); a file or
      // link of that name is refused as a duplicate.
      if (errno != EEXIST || ::fstatat(parent.get(), name.c_str(), &facts, AT_SYMLINK_NOFOLLOW) != 0 ||
          !S_ISDIR(facts.st_mode)) {
        return refused(fmt::format("holds \"{}\" twice", shown));
      }
    }
    // The umask took bits away from what the archive asks for.
    if (::fchmodat(parent.get(), name.c_str(), mode, 0) != 0) return failed("folder", shown);
    return {};
  }

  UpdateResult<void> write_file(archive* reader, archive_entry* entry, const Fd& parent,
                                const std::string& name, mode_t mode, const std::string& shown) {
    // An entry with no size set counts as zero bytes.
    const la_int64_t declared = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
    // Checked against the remaining budget before the file exists; total_ only grows by sizes that
    // passed here, so the subtraction cannot wrap. With a 1 MiB cap, 4194304 announced bytes of
    // zeros are refused and no file is made.
    if (declared < 0 || static_cast<std::uint64_t>(declared) > limits_.max_total_bytes - total_)
      return too_large();
    // O_EXCL refuses a second entry of the same name and O_NOFOLLOW a link placed there earlier;
    // 0600 holds until the data is in.
    Fd file(::openat(parent.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file) {
      if (errno == EEXIST) return refused(fmt::format("holds \"{}\" twice", shown));
      return failed("file", shown);
    }
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    std::uint64_t end = 0;
    // Blocks carry their own offsets and may skip holes; each is written at its offset and must
    // end within the announced size.
    while (true) {
      const int status = archive_read_data_block(reader, &block, &size, &offset);
      if (status == ARCHIVE_EOF) break;
      if (status < ARCHIVE_WARN) return refused(fmt::format("cannot be unpacked: {}", error_of(reader)));
      if (offset < 0 || static_cast<std::uint64_t>(offset) + size > static_cast<std::uint64_t>(declared))
        return refused(fmt::format("holds more bytes in \"{}\" than it announces", shown));
      // pwrite may write less than asked; the loop writes the rest and retries after EINTR.
      for (std::size_t done = 0; done < size;) {
        const ssize_t wrote = ::pwrite(file.get(), static_cast<const char*>(block) + done, size - done,
                                       static_cast<off_t>(offset + static_cast<la_int64_t>(done)));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return failed("file", shown);
        done += static_cast<std::size_t>(wrote);
      }
      end = std::max(end, static_cast<std::uint64_t>(offset) + size);
    }
    // When the last block ends before the announced size, the file is extended: declared 100 with
    // data ending at 60 gives a 100-byte file.
    if (end < static_cast<std::uint64_t>(declared) && ::ftruncate(file.get(), declared) != 0)
      return failed("file", shown);
    // The budget counts announced sizes, holes included, not the bytes actually written.
    total_ += static_cast<std::uint64_t>(declared);
    // Set through the descriptor after writing, so the umask does not trim the archive's bits.
    if (::fchmod(file.get(), mode) != 0) return failed("file", shown);
    return {};
  }

  UpdateResult<void> link_to(const Fd& parent, const std::string& name, const char* target,
                             const std::string& shown) {
    // A hard link target is a path from the archive root, so it must begin with the same top
    // folder.
    auto parts = path_parts(target);
    if (!parts || parts->front() != top_)
      return refused(fmt::format("holds the link \"{}\", which points outside it", shown));
    auto target_parent = open_parent(*parts);
    if (!target_parent) return std::unexpected(target_parent.error());
    struct stat facts {};
    // The target must already exist as a regular file; folders, symbolic links and missing names
    // are refused.
    if (::fstatat(target_parent->get(), parts->back().c_str(), &facts, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(facts.st_mode)) {
      return refused(fmt::format("holds the link \"{}\" to something that is not a file in it", shown));
    }
    if (::linkat(target_parent->get(), parts->back().c_str(), parent.get(), name.c_str(), 0) != 0)
      return failed("link", shown);
    return {};
  }

  std::unexpected<UpdateError> too_large() {
    return update_failure(
        UpdateErrorCode::BadArchive,
        fmt::format("the downloaded update unpacks to more than {} bytes", limits_.max_total_bytes));
  }

  Fd root_;
  // A reference: the caller's limits must outlive the Unpacker, which in unpack_release_archive
  // lives only for the call.
  const UnpackLimits& limits_;
  std::string top_;
  bool top_is_folder_ = false;
  // Sum of the announced sizes of the files placed so far.
  std::uint64_t total_ = 0;
  std::uint64_t entries_ = 0;
};

}  // namespace

UpdateResult<fs::path> unpack_release_archive(const fs::path& archive_file, const fs::path& into,
                                              const UnpackLimits& limits) {
  // O_NOFOLLOW refuses a link standing in place of `into` itself.
  Fd root(::open(into.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!root) {
    return update_failure(UpdateErrorCode::Disk,
                          fmt::format("{} could not be opened: {}", into.string(), std::strerror(errno)));
  }
  Archive reader(archive_read_new(), &archive_read_free);
  if (!reader) return update_failure(UpdateErrorCode::Disk, "the archive library could not start");
  // Only zstd-compressed tar is configured, so other formats fail to open.
  archive_read_support_filter_zstd(reader.get());
  archive_read_support_format_tar(reader.get());
  Fd input(::open(archive_file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  // Read in 64 KiB blocks; the message prefers the library's text and falls back to errno from
  // open.
  if (!input || archive_read_open_fd(reader.get(), input.get(), 1 << 16) != ARCHIVE_OK) {
    const char* text = archive_error_string(reader.get());
    return refused(fmt::format("cannot be read as an archive: {}", text ? text : std::strerror(errno)));
  }
  // The root descriptor moves in; from here only the Unpacker holds it.
  Unpacker unpacker(std::move(root), limits);
  auto top = unpacker.run(reader.get());
  if (!top) return std::unexpected(top.error());
  // The top is a single name, so the result is a direct child of `into`.
  return into / *top;
}

}  // namespace tavorin::shell
