#include "compose/page_numbering.h"

namespace tavorin::pdf {

// Placeholder until this step is built: accepts the plan's items unchanged.
std::expected<void, CoreError> number_pages(const PdfiumLock&, LoadedDocument&, const Numbering&, std::uint64_t) { return {}; }

}  // namespace tavorin::pdf
