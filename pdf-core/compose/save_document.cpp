#include "compose/save_document.h"

#include "compose/cff_font_types.h"
#include "compose/content_edit_update.h"
#include "compose/unused_placed_fonts.h"

#include "files/engine_save_mending.h"
#include "files/write_all_fd.h"

namespace tavorin::pdf {

std::expected<void, std::error_code> FileWriter::write(std::span<const std::uint8_t> bytes) {
  return write_all_fd(fd_, bytes);
}

std::expected<void, std::error_code> BufferWriter::write(std::span<const std::uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return {};
}

namespace {

// The engine's write block, carrying the sink it forwards to and the sink's
// first failure: the engine only learns that the save must stop, the user
// learns why (a full disk, a lost connection).
struct WriteBlockAdapter : FPDF_FILEWRITE {
  ByteWriter* writer = nullptr;
  std::error_code failure;
};

int write_block(FPDF_FILEWRITE* self, const void* data, unsigned long size) {
  auto* adapter = static_cast<WriteBlockAdapter*>(self);
  const auto* begin = static_cast<const std::uint8_t*>(data);
  auto written = adapter->writer->write({begin, size});
  if (written) return 1;
  if (!adapter->failure) adapter->failure = written.error();
  return 0;
}

// The engine's save into `writer`, not flushed: through memory, where the
// numbers and annotations the engine's writer loses are put back.
std::expected<void, CoreError> engine_save(const LoadedDocument& document, ByteWriter& writer,
                                           SavedSecurity security) {
  // FPDF_REMOVE_SECURITY: a whole copy, written without encryption.
  const FPDF_DWORD flags = security == SavedSecurity::Removed ? 3 : 0;
  BufferWriter buffer;
  WriteBlockAdapter adapter;
  adapter.version = 1;
  adapter.WriteBlock = &write_block;
  adapter.writer = &buffer;
  const PdfiumApi& api = document.api();
  const FPDF_BOOL saved = document.save_version() ? api.FPDF_SaveWithVersion(document.handle(), &adapter,
                                                                             flags, *document.save_version())
                                                  : api.FPDF_SaveAsCopy(document.handle(), &adapter, flags);
  // The engine does not always pass a failed write on: the writer's own
  // record decides.
  if (adapter.failure) return std::unexpected(CoreError::io(adapter.failure));
  if (!saved) return std::unexpected(error_from_pdfium(EngineFailure::unknown("saving the document")));
  std::optional<std::vector<std::uint8_t>> mended;
  if (!mend_engine_save_in_place(buffer.bytes())) mended = mended_engine_save(buffer.bytes());
  auto written = writer.write(mended ? std::span<const std::uint8_t>(*mended) : buffer.bytes());
  if (!written) return std::unexpected(CoreError::io(written.error()));
  return {};
}

// Fingerprints of the programs with CFF outlines placed text embedded.
std::vector<std::uint64_t> cff_programs(const LoadedDocument& document) {
  std::vector<std::uint64_t> programs;
  for (const PlacedFont& placed : document.placed_fonts())
    programs.insert(programs.end(), placed.cff_programs.begin(), placed.cff_programs.end());
  return programs;
}

}  // namespace

std::expected<void, CoreError> save_document_to_writer(const PdfiumLock& lock, const LoadedDocument& document,
                                                       ByteWriter& writer) {
  if (document.content_edits().empty()) return save_engine_document(lock, document, writer);
  // Writing the noted edits may leave a page to the engine, which changes the open document.
  auto saved = saved_with_content_edits(lock, const_cast<LoadedDocument&>(document));
  if (!saved) return std::unexpected(saved.error());
  if (auto written = writer.write(*saved); !written) return std::unexpected(CoreError::io(written.error()));
  if (auto flushed = writer.flush(); !flushed) {
    return std::unexpected(CoreError::pdfium("saving the document: " + flushed.error().message()));
  }
  return {};
}

std::expected<void, CoreError> save_engine_document(const PdfiumLock&, const LoadedDocument& document,
                                                    ByteWriter& writer, SavedSecurity security) {
  const std::vector<std::uint64_t> programs = cff_programs(document);
  if (document.placed_fonts().empty()) {
    if (auto saved = engine_save(document, writer, security); !saved) return saved;
  } else {
    // Through memory: fonts no text uses are taken out, and the fonts
    // written anew, before the sink gets any byte.
    BufferWriter buffer;
    if (auto saved = engine_save(document, buffer, security); !saved) return saved;
    drop_unused_placed_fonts(document, buffer.bytes());
    if (!programs.empty()) retype_cff_fonts(buffer.bytes(), programs);
    if (auto written = writer.write(buffer.bytes()); !written) {
      return std::unexpected(CoreError::io(written.error()));
    }
  }
  if (auto flushed = writer.flush(); !flushed) {
    return std::unexpected(CoreError::pdfium("saving the document: " + flushed.error().message()));
  }
  return {};
}

}  // namespace tavorin::pdf
