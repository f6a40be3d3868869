/*
 * Re-encrypts a save that was written without encryption so that it matches the source document.
 * The engine's own save serves as a model that carries the encryption dictionary and the file
 * identifier. QPDF reads that model with the opening password and reads the plain bytes on their
 * own. A QPDFWriter then copies the model's encryption parameters onto the plain file and writes
 * its streams unchanged. Any exception QPDF throws on the way becomes a Malformed error with its
 * message attached.
 */
#include "compose/encrypted_again.h"

#include <fmt/format.h>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFWriter.hh>

#include "compose/save_document.h"

namespace tavorin::pdf {

bool is_encrypted(const LoadedDocument& document) {
  // The engine answers -1 for a document with no security handler, so any other revision counts as
  // encrypted.
  return document.api().FPDF_GetSecurityHandlerRevision(document.handle()) != -1;
}

std::expected<std::vector<std::uint8_t>, CoreError> encrypted_again(
    const PdfiumLock& lock, const LoadedDocument& document, std::span<const std::uint8_t> plain,
    const std::optional<std::string>& password) {
  // The engine's own save carries the document's encryption as it will
  // read it again: its dictionary and the file identifier its keys hang on.
  BufferWriter model;
  // The model has to be saved first: QPDF can only copy encryption parameters from a file it has
  // read.
  if (auto saved = save_engine_document(lock, document, model); !saved) return std::unexpected(saved.error());
  try {
    QPDF encrypted;
    encrypted.setSuppressWarnings(true);
    encrypted.processMemoryFile(document.label().c_str(), reinterpret_cast<const char*>(model.bytes().data()),
                                model.bytes().size(), password ? password->c_str() : "");
    QPDF written;
    written.setSuppressWarnings(true);
    written.processMemoryFile(document.label().c_str(), reinterpret_cast<const char*>(plain.data()),
                              plain.size());
    QPDFWriter writer(written);
    writer.setOutputMemory();
    // The parameters come from the model, which was opened with the password, so the output keeps
    // the model's passwords, permissions, method and identifier.
    writer.copyEncryptionParameters(encrypted);
    // Streams as they are, only encrypted: nothing packed again.
    writer.setStreamDataMode(qpdf_s_preserve);
    writer.write();
    std::shared_ptr<Buffer> bytes = writer.getBufferSharedPointer();
    const auto* begin = bytes->getBuffer();
    return std::vector<std::uint8_t>(begin, begin + bytes->getSize());
  } catch (const std::exception& failure) {
    return std::unexpected(CoreError::malformed(
        fmt::format("не удалось зашифровать сохранённый документ так же, как исходный: {}", failure.what())));
  }
}

}  // namespace tavorin::pdf
