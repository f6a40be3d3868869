// An encrypted document saved through our own writers: they read and
// change the saved bytes, so the engine writes them plain, and the finished
// file is encrypted again as the document was (the same passwords,
// permissions and method), by QPDF's library.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "document/owned_document.h"
#include "errors/core_error.h"

namespace tavorin::pdf {

// Whether the engine holds `document` encrypted.
bool is_encrypted(const LoadedDocument& document);

// `plain`, a saved file of the encrypted `document` written without its
// encryption, encrypted as the engine's own save of `document` is;
// `password` is the one `document` was opened with. Call with the PDFium
// lock held.
std::expected<std::vector<std::uint8_t>, CoreError> encrypted_again(
    const PdfiumLock& lock, const LoadedDocument& document, std::span<const std::uint8_t> plain,
    const std::optional<std::string>& password);

}  // namespace tavorin::pdf
