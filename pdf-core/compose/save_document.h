// Writing a whole document (a full rewrite: neither incremental nor with
// security removed) into a byte sink: the output file or a memory buffer.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <system_error>
#include <vector>

#include "document/owned_document.h"
#include "errors/core_error.h"

namespace tavorin::pdf {

class ByteWriter {
 public:
  virtual ~ByteWriter() = default;
  virtual std::expected<void, std::error_code> write(std::span<const std::uint8_t> bytes) = 0;
  virtual std::expected<void, std::error_code> flush() = 0;
};

// Writes to a borrowed file descriptor; interrupted and short writes are retried.
class FileWriter final : public ByteWriter {
 public:
  explicit FileWriter(int fd) : fd_(fd) {}
  std::expected<void, std::error_code> write(std::span<const std::uint8_t> bytes) override;
  std::expected<void, std::error_code> flush() override { return {}; }

 private:
  int fd_;
};

// Collects the bytes in memory.
class BufferWriter final : public ByteWriter {
 public:
  std::expected<void, std::error_code> write(std::span<const std::uint8_t> bytes) override;
  std::expected<void, std::error_code> flush() override { return {}; }
  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Saves `document` into `writer`: PDF 1.7 (FPDF_SaveWithVersion) for a
// document created empty, a copy in its own version (FPDF_SaveAsCopy) for a
// loaded one. A write the writer fails (a full disk) is an Io error with the
// system's text; any other refused save is a Pdfium error; a failed flush
// afterwards is a Pdfium error carrying the system text.
// Edits noted for the pages' content (content_edit_log.h) are written into
// it (content_edit_update.h). Call with the PDFium lock held.
std::expected<void, CoreError> save_document_to_writer(const PdfiumLock& lock, const LoadedDocument& document,
                                                       ByteWriter& writer);

// The engine's own save, without the noted edits, through memory: the
// numbers and annotations its writer loses are put back
// (files/engine_save_mending.h). For a document text
// placing embedded fonts into, the bytes go through memory before the
// writer gets them: the cuts no text uses any more are taken out
// (unused_placed_fonts.h), and fonts with CFF outlines are written anew
// under their own type (retype_cff_fonts).
// `Removed` writes an encrypted document plain, for writers that read and
// change the saved bytes before they are encrypted again.
enum class SavedSecurity { Kept, Removed };
std::expected<void, CoreError> save_engine_document(const PdfiumLock& lock, const LoadedDocument& document,
                                                    ByteWriter& writer,
                                                    SavedSecurity security = SavedSecurity::Kept);

}  // namespace tavorin::pdf
