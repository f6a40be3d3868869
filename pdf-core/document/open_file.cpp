/*
 * Opens a PDF from a path in three stages. The descriptor is opened without blocking and must be a
 * regular file; its first 1024 bytes must hold the signature; then it goes to the engine loader,
 * which reads blocks on demand. All engine work before the OwnedDocument exists runs under one
 * PdfiumLock in an inner scope. The scope must close before document_summary runs, because that
 * call and the OwnedDocument destructor each take the lock themselves. FdGuard closes the
 * descriptor on every early return until load_document_from_file takes it over.
 */
#include "document/open_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>

#include "text/utf8.h"

namespace tavorin::pdf {

namespace {

// Closes the descriptor unless ownership was handed on.
struct FdGuard {
  // -1 means there is nothing to close.
  int fd = -1;
  ~FdGuard() {
    if (fd >= 0) ::close(fd);
  }
  // Hands the descriptor on and leaves -1, so the destructor will not close what the loader now
  // owns.
  int release() { return std::exchange(fd, -1); }
};

}  // namespace

// For "/a/b.pdf" the label is "b.pdf". "/" has an empty file name and "/tmp/.." has "..", so both
// are shown as the whole path.
std::string label_for_path(const std::string& path) {
  const std::filesystem::path p(path);
  const std::string name = p.filename().string();
  if (name.empty() || name == ".." || name == ".") return text::utf8_lossy(path);
  return text::utf8_lossy(name);
}

std::expected<OpenedDocument, CoreError> open_document_file(const std::string& path,
                                                            const std::optional<std::string>& password) {
  std::optional<LoadedDocument> loaded;
  {
    PdfiumLock lock;
    // A NUL would silently cut the path short; no file has such a name.
    if (path.find('\0') != std::string::npos) return std::unexpected(CoreError::io_errno(ENOENT));

    // O_NONBLOCK keeps open from waiting on a FIFO that has no writer. O_NOCTTY keeps a terminal
    // device from becoming the controlling terminal, and O_CLOEXEC keeps the descriptor out of
    // child processes.
    FdGuard file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) return std::unexpected(CoreError::io_errno(errno));
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) return std::unexpected(CoreError::io_errno(errno));
    if (S_ISDIR(info.st_mode)) return std::unexpected(CoreError::io_errno(EISDIR));
    // FIFOs, devices and sockets are refused before any read, since a read on them could block.
    if (!S_ISREG(info.st_mode)) return std::unexpected(CoreError::io_text("это не обычный файл"));
    // Recorded as the document's size in bytes; the engine's own file length is taken later by the
    // loader.
    const auto byte_len = static_cast<std::uint64_t>(info.st_size);

    unsigned char head[1024];
    ssize_t got;
    // pread at offset 0 leaves the file offset alone and is retried when a signal interrupts it. A
    // short file gives fewer bytes, and an empty file gives 0, which check_pdf_signature reports
    // as an empty file.
    do {
      got = ::pread(file.fd, head, sizeof head, 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return std::unexpected(CoreError::io_errno(errno));
    if (auto checked = check_pdf_signature(head, static_cast<std::size_t>(got)); !checked) {
      return std::unexpected(checked.error());
    }

    std::string label = label_for_path(path);
    // Checked while the guard still owns the descriptor, so a missing engine still closes the
    // file.
    if (auto engine = get_pdfium(); !engine) return std::unexpected(engine.error());
    // Once released, the loader owns the descriptor even if it fails: its FileBlockReader closes
    // it when the load is abandoned.
    auto result = load_document_from_file(lock, file.release(), std::move(label), byte_len, password);
    if (!result) return std::unexpected(result.error());
    loaded.emplace(std::move(*result));
  }
  // Built outside the lock. A null byte source makes the OwnedDocument constructor create an empty
  // one, because a file-backed document has no bytes of its own.
  auto document = std::make_unique<OwnedDocument>(std::move(*loaded), path, password, nullptr);
  auto summary = document_summary(*document);
  if (!summary) return std::unexpected(summary.error());  // dropped here, lock released
  // A damaged page tree leaves the engine nothing to show: said now, not by an empty window.
  if (summary->page_count == 0) return std::unexpected(CoreError::malformed(kNoPagesText));
  return OpenedDocument{std::move(document), std::move(*summary)};
}

}  // namespace tavorin::pdf
