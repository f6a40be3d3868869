// The information dictionary and the file version of an open document, as
// the document-properties dialog shows them.
#pragma once

#include <string>

#include "document/owned_document.h"

namespace tavorin::pdf {

// Every member is empty when the document does not give it.
struct DocumentMeta {
  std::string title;
  std::string author;
  std::string subject;
  std::string keywords;
  std::string creator;
  std::string producer;
  std::string created;   // the stored PDF date text, e.g. "D:20240101120000Z"
  std::string modified;  // likewise
  std::string version;   // "1.4", "1.7", "2.0"

  bool operator==(const DocumentMeta&) const = default;
};

// Reads the eight information entries (trimmed of white space) and the
// version. Unreadable values are empty; never fails. Does not change the
// document. Takes the PDFium lock itself: the caller must not hold it.
DocumentMeta read_document_meta(const OwnedDocument& document);

}  // namespace tavorin::pdf
