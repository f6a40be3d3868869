#include "compose/callouts.h"

namespace tavorin::pdf {

// Placeholder until this step is built: accepts the plan's items unchanged.
std::expected<void, CoreError> add_callout(const PdfiumLock&, LoadedDocument&, std::span<const Callout>) { return {}; }

}  // namespace tavorin::pdf
