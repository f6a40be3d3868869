// Opening a PDF file into an OwnedDocument: the file checks made before the
// engine sees it, the label, the loading and the page summary.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "document/owned_document.h"
#include "errors/core_error.h"

namespace tavorin::pdf {

struct OpenedDocument {
  std::unique_ptr<OwnedDocument> document;
  DocumentSummary summary;
};

// Opens `path` read-only and refuses anything but a regular file before
// reading (a folder, a FIFO or a device never blocks the caller), reads at
// most 1024 bytes for the "%PDF-" check, then lets the engine read blocks on
// demand. The document records the path and password as given. Takes the
// PDFium lock itself; the caller must not hold it.
std::expected<OpenedDocument, CoreError> open_document_file(const std::string& path,
                                                            const std::optional<std::string>& password);

// The display label of a path: its file name with invalid UTF-8 replaced by
// U+FFFD, or the whole path shown that way when it has no file name.
std::string label_for_path(const std::string& path);

}  // namespace tavorin::pdf
