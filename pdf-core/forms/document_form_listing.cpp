// list_form_fields: the form listing from the document's own bytes, the
// engine's listing where they cannot be read so.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "forms/field_tree_listing.h"
#include "forms/form_field_listing.h"

namespace tavorin::pdf {

namespace {

// A file past this size is left to the engine rather than read whole.
constexpr std::uint64_t kMostBytesRead = 512ull << 20;

// The whole content of the open file `fd` (closed here), or nothing when it
// cannot be read or is no longer `size` bytes long.
std::optional<std::vector<std::uint8_t>> read_open_file(int fd, std::uint64_t size) {
  std::optional<std::vector<std::uint8_t>> bytes;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && static_cast<std::uint64_t>(info.st_size) == size && size <= kMostBytesRead) {
    bytes.emplace(size);
    std::size_t done = 0;
    while (done < size) {
      const ssize_t got = ::pread(fd, bytes->data() + done, size - done, static_cast<off_t>(done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        bytes.reset();
        break;
      }
      done += static_cast<std::size_t>(got);
    }
  }
  ::close(fd);
  return bytes;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> read_document_file(const LoadedDocument& document) {
  if (document.source_fd() < 0) return std::nullopt;
  const int fd = ::fcntl(document.source_fd(), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  return read_open_file(fd, document.byte_len());
}

std::vector<FormFieldInfo> list_form_fields(const OwnedDocument& document, std::size_t most) {
  std::uint32_t page_count = 0;
  int fd = -1;
  std::uint64_t size = 0;
  {
    PdfiumLock lock;
    const LoadedDocument& loaded = document.loaded();
    if (!loaded.has_form()) return {};
    page_count = static_cast<std::uint32_t>(std::max(0, loaded.api().FPDF_GetPageCount(loaded.handle())));
    if (loaded.source_fd() >= 0) fd = ::fcntl(loaded.source_fd(), F_DUPFD_CLOEXEC, 0);
    size = loaded.byte_len();
  }
  std::optional<std::vector<FormFieldInfo>> fields;
  if (!document.source().data.empty()) {
    fields = list_fields_from_file(document.source().data, most, page_count);
  } else if (fd >= 0) {
    if (const auto bytes = read_open_file(fd, size)) fields = list_fields_from_file(*bytes, most, page_count);
  }
  if (fields) return std::move(*fields);
  PdfiumLock lock;
  return list_form_fields_by_engine(lock, document.loaded(), most);
}

}  // namespace tavorin::pdf
