#include "compose/image_stamps.h"

namespace tavorin::pdf {

// Placeholder until this step is built: accepts the plan's items unchanged.
std::expected<void, CoreError> add_image_stamp(const PdfiumLock&, LoadedDocument&, const Stamp&, const ExtractedSignature&) { return {}; }

}  // namespace tavorin::pdf
