#include "compose/crop.h"

namespace tavorin::pdf {

// Placeholder until this step is built: accepts the plan's items unchanged.
std::expected<void, CoreError> crop_pages(const PdfiumLock&, LoadedDocument&, const Crop&, std::uint64_t) { return {}; }

}  // namespace tavorin::pdf
