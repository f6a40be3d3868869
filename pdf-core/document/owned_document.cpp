/*
 * Ties an engine document to what it depends on: the file reader or bytes it was loaded from, its
 * form-fill environment, fonts and loaded pages. Loading goes through check_pdf_signature and then
 * load_document_from_file or load_document_from_bytes, and each sets up form fill before returning
 * a LoadedDocument. OwnedDocument wraps that with the path, password and byte source, and
 * document_summary reads page sizes without loading pages. For files, FileBlockReader keeps the
 * file's stat and its first and last 4 KiB from opening, so source_rewritten and
 * check_source_unchanged can later tell whether the bytes changed.
 */
#include "document/owned_document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <tuple>
#include <utility>

#include <fmt/format.h>

#include "document/damaged_encryption.h"

namespace tavorin::pdf {

// The first and last bytes of an open file (up to 4 KiB each), where a PDF
// keeps its header and its cross-reference offsets.
static std::pair<std::string, std::string> ends_of(int fd, off_t size) {
  // For a 10000-byte file the head is bytes 0 to 4095 and the tail starts at 5904. For a 100-byte
  // file both reads return the whole file.
  constexpr off_t kEnd = 4096;
  auto read = [fd](off_t at, off_t count) {
    // A negative count is clamped to zero, so a negative size gives an empty string rather than a
    // huge allocation.
    std::string bytes(static_cast<std::size_t>(std::max<off_t>(count, 0)), '\0');
    const ssize_t got = ::pread(fd, bytes.data(), bytes.size(), at);
    // A failed pread gives an empty string and a short one is trimmed, so a file that shrank no
    // longer matches its recorded ends.
    bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    return bytes;
  };
  return {read(0, std::min(size, kEnd)), read(std::max<off_t>(0, size - kEnd), std::min(size, kEnd))};
}

// The engine's file access record, owning the open file it reads from.
struct FileBlockReader {
  // m_Param points back at this struct, so it must not move while the engine document exists. It
  // lives behind a unique_ptr, and moving the LoadedDocument moves only the pointer.
  FPDF_FILEACCESS access{};
  int fd = -1;
  // What the file was when opened: the engine reads it on demand, so a file
  // another program rewrites in place would be read as something else.
  struct stat opened {};
  std::string head, tail;  // its first and last bytes then
  // A read came back short or failed: the file shrank or could not be read,
  // and what the engine parsed from it since is not the document.
  bool read_failed = false;

  ~FileBlockReader() {
    if (fd >= 0) ::close(fd);
  }

  // Called by the engine at any time while the document exists.
  static int read_block(void* param, unsigned long position, unsigned char* buffer, unsigned long size) {
    auto* self = static_cast<FileBlockReader*>(param);
    unsigned long done = 0;
    while (done < size) {
      const ssize_t got = ::pread(self->fd, buffer + done, size - done, static_cast<off_t>(position + done));
      if (got < 0 && errno == EINTR) continue;
      // If the file shrank from 10000 to 6000 bytes and the engine asks for 4096 at offset 5000,
      // the first pread gets 1000 and the next gets 0, which counts as failure.
      if (got <= 0) {  // read error, or end of file before the requested count
        self->read_failed = true;
        return 0;
      }
      done += static_cast<unsigned long>(got);
    }
    return 1;
  }
};

// The document's closer is bound to the same api that opened it.
LoadedDocument::LoadedDocument(const PdfiumApi& api, FPDF_DOCUMENT document, std::string label,
                               std::uint64_t byte_len)
    : api_(&api), document_(document, DocumentCloser{&api}), label_(std::move(label)), byte_len_(byte_len) {}

// The page and edit containers are exchanged for empty ones, so the moved-from object's destructor
// closes no page that now belongs to this one. The font containers are cleared below for the same
// reason, since a moved-from container is left valid but unspecified.
LoadedDocument::LoadedDocument(LoadedDocument&& other) noexcept
    : api_(other.api_),
      document_(std::move(other.document_)),
      form_info_(std::move(other.form_info_)),
      form_(std::move(other.form_)),
      form_taken_(other.form_taken_),
      fonts_(std::move(other.fonts_)),
      placed_fonts_(std::move(other.placed_fonts_)),
      reader_(std::move(other.reader_)),
      label_(std::move(other.label_)),
      byte_len_(other.byte_len_),
      save_version_(other.save_version_),
      session_pages_(std::exchange(other.session_pages_, std::nullopt)),
      kept_pages_(std::exchange(other.kept_pages_, {})),
      page_edits_(std::exchange(other.page_edits_, {})),
      content_edits_(std::exchange(other.content_edits_, {})),
      rotations_(std::exchange(other.rotations_, {})) {
  other.fonts_.clear();
  other.placed_fonts_.clear();
}

LoadedDocument::~LoadedDocument() {
  // Pages first, then the form and the document, then the fonts it used;
  // the file closes only after the engine document.
  end_page_session();
  kept_pages_.clear();
  form_.reset();
  document_.reset();
  fonts_.clear();
  reader_.reset();
}

// -1 for documents loaded from bytes, which have no reader.
int LoadedDocument::source_fd() const { return reader_ ? reader_->fd : -1; }

CoreError source_rewritten_error(std::string_view label) {
  return CoreError::io_text(
      "файл «" + std::string(label) +
      "» изменила другая программа, пока он был открыт: закройте вкладку и откройте файл заново");
}

// A failed fstat or a new size counts as rewritten, and an unchanged modification time counts as
// intact without reading. Only a new time with the same size costs a read of both ends: a copy put
// back with identical ends is not rewritten.
bool LoadedDocument::source_rewritten() const {
  if (!reader_) return false;
  struct stat now {};
  if (::fstat(reader_->fd, &now) != 0) return true;
  const struct stat& was = reader_->opened;
  if (now.st_size != was.st_size) return true;
  if (now.st_mtim.tv_sec == was.st_mtim.tv_sec && now.st_mtim.tv_nsec == was.st_mtim.tv_nsec) return false;
  // Written again: the same bytes (a copy put back) are still the document.
  return ends_of(reader_->fd, now.st_size) != std::pair{reader_->head, reader_->tail};
}

// kChangedOnDiskText is formatted at run time with the label.
CoreError changed_on_disk_error(std::string_view label) {
  return CoreError::io_text(fmt::format(fmt::runtime(kChangedOnDiskText), label));
}

// Stricter than source_rewritten: any earlier failed block read, failed fstat, new size or new
// modification time reports a change, even when the ends still match. Documents loaded from bytes
// always pass.
std::expected<void, CoreError> LoadedDocument::check_source_unchanged() const {
  if (!reader_) return {};
  struct stat now {};
  const struct stat& was = reader_->opened;
  // A file written since opening has a new time of change even when its
  // size is kept: nothing then proves which of its bytes are the opened ones.
  const bool same = !reader_->read_failed && ::fstat(reader_->fd, &now) == 0 && now.st_size == was.st_size &&
                    now.st_mtim.tv_sec == was.st_mtim.tv_sec && now.st_mtim.tv_nsec == was.st_mtim.tv_nsec &&
                    ends_of(reader_->fd, now.st_size) == std::pair{reader_->head, reader_->tail};
  if (same) return {};
  return std::unexpected(changed_on_disk_error(label_));
}

// Calling it again keeps the open session and the pages it holds.
void LoadedDocument::begin_page_session() {
  if (!session_pages_) session_pages_.emplace();
}

// Dropping the map closes every session page through its PageCloser.
void LoadedDocument::end_page_session() {
  if (!session_pages_) return;
  session_pages_.reset();
}

// Only looks; it never loads. It returns null outside a session or for a page not loaded in it.
FPDF_PAGE LoadedDocument::open_session_page(std::uint32_t index) const {
  if (!session_pages_) return nullptr;
  const auto found = session_pages_->find(index);
  return found != session_pages_->end() ? found->second.get() : nullptr;
}

void LoadedDocument::close_session_page(std::uint32_t index) {
  if (session_pages_) session_pages_->erase(index);
}

// Loads on demand and caches inside a session, and returns null outside one without loading. A
// failed load is not cached, so the next call tries again; a successful one records the page's
// rotation.
FPDF_PAGE LoadedDocument::session_page(std::uint32_t index) const {
  if (!session_pages_) return nullptr;
  auto found = session_pages_->find(index);
  if (found != session_pages_->end()) return found->second.get();
  FPDF_PAGE page = api_->FPDF_LoadPage(document_.get(), static_cast<int>(index));
  if (page) {
    note_rotation(index, page);
    session_pages_->emplace(index, PagePtr(page, PageCloser{api_}));
  }
  return page;
}

// The edit counter rises even when the load then fails or the index is out of range. Kept pages
// are separate from session pages and stay open until the destructor. The range check guards the
// cast to int for FPDF_LoadPage.
FPDF_PAGE LoadedDocument::keep_page_loaded(std::uint32_t index) {
  ++page_edits_[index];
  if (FPDF_PAGE kept = kept_page(index)) return kept;
  const int count = api_->FPDF_GetPageCount(document_.get());
  if (count <= 0 || index >= static_cast<std::uint32_t>(count)) return nullptr;
  FPDF_PAGE page = api_->FPDF_LoadPage(document_.get(), static_cast<int>(index));
  if (page) {
    note_rotation(index, page);
    kept_pages_.emplace(index, PagePtr(page, PageCloser{api_}));
  }
  return page;
}

// Zero for a page that keep_page_loaded never saw.
std::uint64_t LoadedDocument::page_edits(std::uint32_t index) const {
  const auto found = page_edits_.find(index);
  return found != page_edits_.end() ? found->second : 0;
}

FPDF_PAGE LoadedDocument::kept_page(std::uint32_t index) const {
  const auto found = kept_pages_.find(index);
  return found != kept_pages_.end() ? found->second.get() : nullptr;
}

std::vector<std::uint32_t> LoadedDocument::kept_page_indices() const {
  std::vector<std::uint32_t> out;
  out.reserve(kept_pages_.size());
  for (const auto& [index, page] : kept_pages_) out.push_back(index);
  return out;
}

std::optional<std::uint32_t> LoadedDocument::known_rotation(std::uint32_t index) const {
  const auto found = rotations_.find(index);
  if (found == rotations_.end()) return std::nullopt;
  return found->second;
}

// The engine gives quarter turns 0 to 3, stored as degrees, so 1 becomes 90 and 3 becomes 270. Any
// other answer is stored as 0.
void LoadedDocument::note_rotation(std::uint32_t index, FPDF_PAGE page) const {
  const int r = api_->FPDFPage_GetRotation(page);
  rotations_[index] = (r >= 0 && r <= 3) ? static_cast<std::uint32_t>(r) * 90 : 0;
}

// Starts an environment with zeroed version-2 info even when the document turns out to have no
// form. In that case both are dropped on return with success. When a form exists, the document
// takes both, keeping the info alive as long as the environment that was given its address.
std::expected<void, CoreError> set_up_form_fill(LoadedDocument& document) {
  const PdfiumApi& api = document.api();
  auto info = std::make_unique<FPDF_FORMFILLINFO>();
  std::memset(info.get(), 0, sizeof(FPDF_FORMFILLINFO));
  info->version = 2;
  // Declared after `info`, so a form not kept goes before its info.
  FormEnvironmentPtr form(api.FPDFDOC_InitFormFillEnvironment(document.handle(), info.get()),
                          FormEnvironmentCloser{&api});
  // The form type is checked before the handle, so an environment that fails to start on a
  // document without a form is not an error.
  if (api.FPDF_GetFormType(document.handle()) == 0) return {};
  if (!form) return std::unexpected(CoreError::pdfium(kFormEnvironmentFailedText));
  document.form_info_ = std::move(info);
  document.form_ = std::move(form);
  return {};
}

namespace {

// A password with a NUL cannot reach the engine as a C string; no document's
// password can contain one, so it is answered like any wrong password.
bool password_is_passable(const std::optional<std::string>& password) {
  // No password at all counts as passable.
  return !password || password->find('\0') == std::string::npos;
}

// step is passed through to the engine failure alongside the engine's last error code.
CoreError load_failure(const PdfiumApi& api, const char* step) {
  return error_from_pdfium(EngineFailure::from_last_error(api.FPDF_GetLastError(), step));
}

}  // namespace

// The empty check comes first, so empty input never reports a missing signature. "%PDF-" may start
// anywhere that ends within the first 1024 bytes.
std::expected<void, CoreError> check_pdf_signature(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return std::unexpected(CoreError::malformed(kEmptyFileText));
  const std::string_view head(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 1024));
  if (head.find("%PDF-") == std::string_view::npos) {
    return std::unexpected(CoreError::malformed(kNoSignatureText));
  }
  return {};
}

std::expected<LoadedDocument, CoreError> load_document_from_file(const PdfiumLock&, int fd, std::string label,
                                                                 std::uint64_t byte_len,
                                                                 const std::optional<std::string>& password) {
  // The reader owns fd from here on, so every early return closes the file unless the document
  // takes the reader.
  auto reader = std::make_unique<FileBlockReader>();
  reader->fd = fd;
  ::fstat(fd, &reader->opened);
  // The stat and both ends recorded now are the baseline that later change checks compare against.
  std::tie(reader->head, reader->tail) = ends_of(fd, reader->opened.st_size);
  auto api_result = get_pdfium();
  if (!api_result) return std::unexpected(api_result.error());
  const PdfiumApi& api = **api_result;
  if (!password_is_passable(password)) return std::unexpected(CoreError::password_required());

  // Reads use pread, so moving the offset to the end does no harm. A failed lseek leaves the
  // engine a file length of 0.
  const off_t end = ::lseek(fd, 0, SEEK_END);
  reader->access.m_FileLen = end < 0 ? 0 : static_cast<unsigned long>(end);
  reader->access.m_GetBlock = &FileBlockReader::read_block;
  reader->access.m_Param = reader.get();

  FPDF_DOCUMENT handle = api.FPDF_LoadCustomDocument(&reader->access, password ? password->c_str() : nullptr);
  if (!handle) {
    CoreError failure = load_failure(api, "loading the document");
    // When file_has_damaged_encryption finds the encryption data damaged, a password-required
    // answer is reported as a malformed file instead.
    if (failure.kind() == CoreErrorKind::PasswordRequired && file_has_damaged_encryption(fd)) {
      return std::unexpected(CoreError::malformed(kDamagedEncryptionText));
    }
    return std::unexpected(std::move(failure));
  }
  LoadedDocument document(api, handle, std::move(label), byte_len);
  // Set after construction. The destructor resets reader_ last, so the descriptor outlives the
  // engine document.
  document.reader_ = std::move(reader);
  // On failure the local document is destroyed, closing the engine document and then the file.
  if (auto form = set_up_form_fill(document); !form) return std::unexpected(form.error());
  return document;
}

// The engine is given source.data directly. OwnedDocument keeps the bytes in source_ and frees
// them only after the engine document closes.
std::expected<LoadedDocument, CoreError> load_document_from_bytes(
    const PdfiumLock&, const ByteSource& source, const std::optional<std::string>& password) {
  if (auto checked = check_pdf_signature(source.data.data(), source.data.size()); !checked) {
    return std::unexpected(checked.error());
  }
  auto api_result = get_pdfium();
  if (!api_result) return std::unexpected(api_result.error());
  const PdfiumApi& api = **api_result;
  if (!password_is_passable(password)) return std::unexpected(CoreError::password_required());

  FPDF_DOCUMENT handle = api.FPDF_LoadMemDocument64(source.data.data(), source.data.size(),
                                                    password ? password->c_str() : nullptr);
  if (!handle) {
    CoreError failure = load_failure(api, "loading the document");
    if (failure.kind() == CoreErrorKind::PasswordRequired && has_damaged_encryption(source.data)) {
      return std::unexpected(CoreError::malformed(kDamagedEncryptionText));
    }
    return std::unexpected(std::move(failure));
  }
  LoadedDocument document(api, handle, source.name, source.data.size());
  if (auto form = set_up_form_fill(document); !form) return std::unexpected(form.error());
  return document;
}

// A null source is replaced with an empty ByteSource, so source_ is never null.
OwnedDocument::OwnedDocument(LoadedDocument loaded, std::optional<std::string> path,
                             std::optional<std::string> password, std::unique_ptr<ByteSource> source)
    : loaded_(std::move(loaded)),
      path_(std::move(path)),
      password_(std::move(password)),
      source_(source ? std::move(source) : std::make_unique<ByteSource>()) {}

// The engine document closes under the lock. The bytes it may still reference go only after that.
OwnedDocument::~OwnedDocument() {
  {
    PdfiumLock lock;
    loaded_.reset();
  }
  source_.reset();  // the bytes go only after the engine document is closed
}

// loaded_ is empty only during destruction; any access then aborts with a message instead of
// dereferencing nothing.
const LoadedDocument& OwnedDocument::loaded() const {
  if (!loaded_) {
    std::fputs("документ уничтожается только в Drop\n", stderr);
    std::abort();
  }
  return *loaded_;
}

LoadedDocument& OwnedDocument::loaded_mut() {
  if (!loaded_) {
    std::fputs("документ жив, пока жив OwnedDocument\n", stderr);
    std::abort();
  }
  return *loaded_;
}

std::expected<std::unique_ptr<OwnedDocument>, CoreError> open_owned_document(ByteSource source) {
  // Moved to the heap first, so the bytes given to the engine keep their address when the
  // unique_ptr later moves into the OwnedDocument.
  auto owned_source = std::make_unique<ByteSource>(std::move(source));
  std::optional<LoadedDocument> loaded;
  {
    PdfiumLock lock;
    auto api = get_pdfium();
    if (!api) return std::unexpected(api.error());
    auto result = load_document_from_bytes(lock, *owned_source, std::nullopt);
    if (!result) return std::unexpected(result.error());
    loaded.emplace(std::move(*result));
  }
  return std::make_unique<OwnedDocument>(std::move(*loaded), std::nullopt, std::nullopt,
                                         std::move(owned_source));
}

// Takes the lock itself, so callers must not hold it. A negative page count becomes 0. The count
// is read again each round, and if it drops to i or below, no_such_page reports i and the new
// count. Rotations come only from pages loaded earlier, so after a fresh open they are all empty.
std::expected<DocumentSummary, CoreError> document_summary(const OwnedDocument& owned) {
  PdfiumLock lock;
  const LoadedDocument& document = owned.loaded();
  const PdfiumApi& api = document.api();
  const int count = std::max(0, api.FPDF_GetPageCount(document.handle()));
  DocumentSummary summary{document.label(), document.byte_len(), static_cast<std::uint32_t>(count), {}};
  summary.pages.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    if (const int now = api.FPDF_GetPageCount(document.handle()); i >= now) {
      return std::unexpected(CoreError::no_such_page(static_cast<std::uint32_t>(i),
                                                     static_cast<std::uint32_t>(std::max(now, 0))));
    }
    // A page whose size cannot be read (a broken entry of the page tree)
    // does not keep the others from opening: it gets the default size and
    // answers its own error when it is drawn.
    FS_SIZEF size{kDefaultPageWidthPt, kDefaultPageHeightPt};
    if (!api.FPDF_GetPageSizeByIndexF(document.handle(), i, &size)) {
      size = FS_SIZEF{kDefaultPageWidthPt, kDefaultPageHeightPt};
    }
    const auto index = static_cast<std::uint32_t>(i);
    summary.pages.push_back(
        PageInfo{index, std::fabs(size.width), std::fabs(size.height), document.known_rotation(index)});
  }
  summary.has_form = document.has_form();
  return summary;
}

}  // namespace tavorin::pdf
