// The backend's shared state: open documents, the page texts searches have
// read from them, and extracted signatures, each behind its own mutex; and
// the documents of the command line being opened early. When
// several are held, the registry is taken first, then the page texts, then
// the signature set, then the PDFium lock.
#pragma once

#include <string>
#include <vector>

#include "document/document_registry.h"
#include "search/page_text_cache.h"
#include "signature/signature_set.h"
#include "state/early_opening.h"
#include "state/guarded.h"

namespace tavorin::backend {

struct AppState {
  Guarded<pdf::DocumentRegistry> registry;
  Guarded<pdf::PageTextCache> page_texts;
  Guarded<pdf::SignatureSet> signatures;
  EarlyOpening early;
};

// Paths handed over by the operating system or the command line, waiting
// for the page to take them.
struct PendingFileQueue {
  Guarded<std::vector<std::string>> paths;
};

}  // namespace tavorin::backend
