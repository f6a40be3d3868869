// The digital signatures of an open document, as the signature panel lists
// them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "document/owned_document.h"

namespace tavorin::pdf {

struct SignatureEntry {
  std::optional<std::string> reason;
  // The signing time exactly as stored: "D:" with the date and time digits
  // and an optional time-zone part.
  std::optional<std::string> signed_at;

  bool operator==(const SignatureEntry&) const = default;
};

// One entry per signature in the engine's order; an empty or unreadable
// reason or time is absent. Never fails; does not change the document.
// Takes the PDFium lock itself: the caller must not hold it.
std::vector<SignatureEntry> list_document_signatures(const OwnedDocument& document);

}  // namespace tavorin::pdf
