// One open PDF document: the engine document with everything that must live
// exactly as long as it (the file it reads from or the bytes it parses in
// place, the form-fill environment, the fonts loaded into it), plus what the
// application needs to know about it.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/content_edit_log.h"
#include "engine/handles.h"
#include "engine/pdfium_engine.h"
#include "errors/core_error.h"

namespace tavorin::pdf {

// The bytes and display name of a document built in memory. The engine
// parses `data` in place, so it lives at a fixed address (held by pointer)
// for the document's whole life. Documents read from a file carry an empty one.
struct ByteSource {
  std::vector<std::uint8_t> data;
  std::string name;
};

struct PageInfo {
  std::uint32_t index = 0;
  float width_pt = 0;  // as displayed: the page's own rotation applied
  float height_pt = 0;
  // 0, 90, 180 or 270 once the page has been loaded; opening leaves it
  // unknown, since reading it means loading (parsing) the page.
  std::optional<std::uint32_t> rotation_deg;
};

// What the open commands answer under "info".
struct DocumentSummary {
  std::string label;
  std::uint64_t byte_len = 0;
  std::uint32_t page_count = 0;
  std::vector<PageInfo> pages;
  // The document has an interactive form. Telling so builds nothing: the
  // engine builds its form only when its fields are used, which takes
  // seconds for a form of tens of thousands of fields.
  bool has_form = false;
};

struct FileBlockReader;

// A font file placed text was set in, kept with its document so later texts
// in the same file share one embedded font holding only the characters the
// texts use.
struct PlacedFont {
  std::vector<std::uint8_t> file;  // the whole file, as it was given
  std::u32string characters;       // set in it so far: ascending, each once
  FPDF_FONT current = nullptr;     // the embedded font holding exactly `characters`
  std::vector<FPDF_FONT> loaded;   // every font embedded for this file, `current` last
  // Cuts drawn in by more than page text (form answers' appearances): every save keeps them.
  std::vector<FPDF_FONT> held;
  bool whole_file = false;  // `current` is the whole file (it could not be cut)
  // Fingerprints (fonts::program_print) of the programs embedded for this
  // file that have CFF outlines, which saving gives their own font type.
  std::vector<std::uint64_t> cff_programs;
};

// A loaded engine document. It must be destroyed while the PDFium lock is
// held: `OwnedDocument` does that itself; an output document built within one
// command is destroyed by its owner, which already holds the lock.
class LoadedDocument {
 public:
  LoadedDocument(const PdfiumApi& api, FPDF_DOCUMENT document, std::string label, std::uint64_t byte_len);
  LoadedDocument(LoadedDocument&&) noexcept;
  LoadedDocument& operator=(LoadedDocument&&) = delete;
  LoadedDocument(const LoadedDocument&) = delete;
  ~LoadedDocument();

  const PdfiumApi& api() const { return *api_; }
  FPDF_DOCUMENT handle() const { return document_.get(); }
  // The form-fill handle, or null when the document has no form. The engine
  // builds its whole form (every field, each looked up by name among its
  // siblings) on the handle's first real use, which takes seconds for a form
  // of tens of thousands of fields; taking the handle notes that the form
  // is built, or being built, from then on.
  FPDF_FORMHANDLE form() const {
    if (form_) form_taken_ = true;
    return form_.get();
  }
  bool has_form() const { return form_ != nullptr; }
  // Whether the engine's form may have been built: the handle was taken.
  bool form_built() const { return form_taken_; }
  const std::string& label() const { return label_; }
  std::uint64_t byte_len() const { return byte_len_; }
  // 17 for a document created empty (saved as PDF 1.7 with
  // FPDF_SaveWithVersion); nothing for loaded ones (FPDF_SaveAsCopy).
  std::optional<int> save_version() const { return save_version_; }

  // The open file the engine reads this document from (borrowed), or -1 for
  // a document parsed from memory or created empty.
  int source_fd() const;
  // Whether the file the engine reads this document from has been changed
  // in place since it was opened (its size or time of change differ), so
  // that what the engine reads now is no longer the document; false for a
  // document without a file.
  bool source_rewritten() const;
  // Whether the bytes the engine reads are provably still the ones opened,
  // for a save, which must never write what it read from a changed file:
  // the file's size and time of change are as they were, its first and last
  // bytes match, and no read of it has come back short. Fails with the
  // changed-on-disk message (kChangedOnDiskText) otherwise; always succeeds
  // for a document without a file.
  std::expected<void, CoreError> check_source_unchanged() const;

  // Fonts loaded into this document by edits; closed with it.
  void keep_font(FPDF_FONT font) { fonts_.emplace_back(font, FontCloser{api_}); }
  // The font files text placing has embedded into this document.
  std::vector<PlacedFont>& placed_fonts() { return placed_fonts_; }
  const std::vector<PlacedFont>& placed_fonts() const { return placed_fonts_; }

  // A page session keeps every page opened through `open_page` open until
  // the session ends, lending the same engine page to each caller. The
  // engine writes a page's new content correctly only while the page stays
  // open: written again after the page was closed and reopened, it loses
  // the resources of the content written before. No page may be added or
  // removed during a session. Call with the PDFium lock held.
  void begin_page_session();
  void end_page_session();  // closes the session's pages
  // The session's page `index` (loaded on first use), or null outside a session.
  FPDF_PAGE session_page(std::uint32_t index) const;
  // The session's page `index` if the session has loaded it already, or null.
  FPDF_PAGE open_session_page(std::uint32_t index) const;
  // Closes the session's page `index` before the session ends (a page whose
  // changes in memory are no longer needed), to be loaded anew if asked for.
  void close_session_page(std::uint32_t index);

  // A page changed by a live edit stays loaded until the document closes
  // and is lent to every later operation: the engine's content writer may
  // leave out objects that show nothing (text without characters), which a
  // page loaded anew would no longer list, and the object indices the user
  // was given must not move. Every live edit goes through here, so each call
  // also counts one edit of the page (page_edits). Answers the kept page
  // (loaded on first use), or null when it cannot be loaded. Call with the
  // PDFium lock held.
  FPDF_PAGE keep_page_loaded(std::uint32_t index);
  // How many live edits page `index` has had: what was read from the page
  // at another count is out of date.
  std::uint64_t page_edits(std::uint32_t index) const;
  // The kept page `index`, or null.
  FPDF_PAGE kept_page(std::uint32_t index) const;
  // The indices of the kept pages, ascending.
  std::vector<std::uint32_t> kept_page_indices() const;

  // Live edits not yet in the pages' content, by page index (see
  // content_edit_log.h); a save writes them into the saved copy's content.
  std::map<std::uint32_t, PageContentEdits>& content_edits() { return content_edits_; }
  const std::map<std::uint32_t, PageContentEdits>& content_edits() const { return content_edits_; }

  // The own rotation (0, 90, 180 or 270) of pages loaded so far, noted on
  // every load and after every turn, so that a page drawn once answers its
  // rotation without a second load. Call with the PDFium lock held.
  std::optional<std::uint32_t> known_rotation(std::uint32_t index) const;
  void note_rotation(std::uint32_t index, FPDF_PAGE page) const;

 private:
  friend std::expected<LoadedDocument, CoreError> load_document_from_file(const PdfiumLock&, int, std::string,
                                                                          std::uint64_t,
                                                                          const std::optional<std::string>&);
  friend std::expected<LoadedDocument, CoreError> create_empty_document(const PdfiumLock&);
  friend std::expected<void, CoreError> set_up_form_fill(LoadedDocument&);

  const PdfiumApi* api_;
  DocumentPtr document_;
  std::unique_ptr<FPDF_FORMFILLINFO> form_info_;  // must outlive form_
  FormEnvironmentPtr form_;
  mutable bool form_taken_ = false;
  std::vector<FontPtr> fonts_;
  std::vector<PlacedFont> placed_fonts_;
  std::unique_ptr<FileBlockReader> reader_;  // closed after the document
  std::string label_;
  std::uint64_t byte_len_;
  std::optional<int> save_version_;
  mutable std::optional<std::map<std::uint32_t, PagePtr>> session_pages_;
  std::map<std::uint32_t, PagePtr> kept_pages_;
  std::map<std::uint32_t, std::uint64_t> page_edits_;
  std::map<std::uint32_t, PageContentEdits> content_edits_;
  mutable std::map<std::uint32_t, std::uint32_t> rotations_;
};

inline constexpr const char* kFormEnvironmentFailedText = "не удалось подготовить поля формы документа";

// Sets up the form-fill environment and keeps it only when the document has
// a form. A document with a form whose environment the engine cannot set
// up is a Pdfium error kFormEnvironmentFailedText, so its fields are never
// left unfilled, unlisted or undrawn without a word.
std::expected<void, CoreError> set_up_form_fill(LoadedDocument& document);

// Loads a document that the engine reads block by block from the open file
// `fd` (ownership passes in; it is closed with the document, or at once on
// failure). Call with the PDFium lock held.
std::expected<LoadedDocument, CoreError> load_document_from_file(const PdfiumLock& lock, int fd,
                                                                 std::string label, std::uint64_t byte_len,
                                                                 const std::optional<std::string>& password);

// Parses `source` in place after the emptiness and "%PDF-" checks; label
// and byte length come from the source. Call with the PDFium lock held.
std::expected<LoadedDocument, CoreError> load_document_from_bytes(const PdfiumLock& lock,
                                                                  const ByteSource& source,
                                                                  const std::optional<std::string>& password);

// The "%PDF-" rule on the first bytes of a document: empty -> "файл пустой",
// no signature within the first 1024 bytes -> the signature message.
std::expected<void, CoreError> check_pdf_signature(const std::uint8_t* data, std::size_t size);

inline constexpr const char* kEmptyFileText = "файл пустой";
inline constexpr const char* kNoSignatureText = "не найдена сигнатура %PDF- в начале файла";
// A file the engine opens without a single page.
inline constexpr const char* kNoPagesText =
    "в файле не нашлось ни одной страницы: его список страниц повреждён";
// A file whose encryption dictionary is damaged: the engine asks for a password no one has.
inline constexpr const char* kDamagedEncryptionText =
    "словарь шифрования (/Encrypt) повреждён, поэтому файл не открыть ни с каким паролем";

// A save's refusal of a source whose file changed after it was opened; {} is
// the file's name.
inline constexpr const char* kChangedOnDiskText =
    "файл «{}» изменился на диске после открытия; откройте его заново";
CoreError changed_on_disk_error(std::string_view label);

// The error of a document whose file another program rewrote in place while
// it was open (see LoadedDocument::source_rewritten); `label` names the file.
CoreError source_rewritten_error(std::string_view label);

class OwnedDocument {
 public:
  OwnedDocument(LoadedDocument loaded, std::optional<std::string> path, std::optional<std::string> password,
                std::unique_ptr<ByteSource> source);
  // Takes the PDFium lock itself to close the engine document: never destroy
  // an OwnedDocument while holding that lock.
  ~OwnedDocument();
  OwnedDocument(const OwnedDocument&) = delete;
  OwnedDocument& operator=(const OwnedDocument&) = delete;

  // The engine document; touch it only with the PDFium lock held.
  const LoadedDocument& loaded() const;
  LoadedDocument& loaded_mut();

  const std::optional<std::string>& path() const { return path_; }
  const std::optional<std::string>& password() const { return password_; }
  const ByteSource& source() const { return *source_; }
  bool edited() const { return edited_; }
  void mark_edited() { edited_ = true; }

 private:
  std::optional<LoadedDocument> loaded_;
  std::optional<std::string> path_;
  std::optional<std::string> password_;
  std::unique_ptr<ByteSource> source_;
  bool edited_ = false;
};

// Loads a document built in memory (no path, no password, not edited).
// Takes the PDFium lock itself.
std::expected<std::unique_ptr<OwnedDocument>, CoreError> open_owned_document(ByteSource source);

// The size answered for a page whose size cannot be read: A4, the size of a new blank document.
inline constexpr float kDefaultPageWidthPt = 595;
inline constexpr float kDefaultPageHeightPt = 842;

// Label, size and every page's size, read without loading any page (the
// engine reads sizes from the page tree); rotations are left unknown (see
// page_rotations). Takes the PDFium lock itself. A page whose size cannot be
// read gets the default size.
std::expected<DocumentSummary, CoreError> document_summary(const OwnedDocument& document);

}  // namespace tavorin::pdf
