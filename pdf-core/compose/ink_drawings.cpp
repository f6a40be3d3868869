#include "compose/ink_drawings.h"

namespace tavorin::pdf {

// Placeholder until this step is built: accepts the plan's items unchanged.
std::expected<void, CoreError> add_ink(const PdfiumLock&, LoadedDocument&, std::span<const Ink>) { return {}; }

}  // namespace tavorin::pdf
