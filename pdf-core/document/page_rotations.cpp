/*
 * Answers each requested page's own rotation, in request order, from what the document has already
 * noted. Only a page not yet seen is loaded, and it is loaded just for reading, so it is closed
 * again unless a session or a live edit holds it.
 */
#include "document/page_rotations.h"

#include "document/page_access.h"

namespace tavorin::pdf {

std::expected<std::vector<std::uint32_t>, CoreError> page_rotations(const OwnedDocument& owned,
                                                                    std::span<const std::uint32_t> pages) {
  PdfiumLock lock;
  const LoadedDocument& document = owned.loaded();
  const std::uint32_t count = page_count(lock, document);
  std::vector<std::uint32_t> rotations;
  rotations.reserve(pages.size());
  for (const std::uint32_t index : pages) {
    // One index at or past the count fails the whole request, even when earlier pages were already
    // answered.
    if (index >= count) return std::unexpected(CoreError::no_such_page(index, count));
    if (const auto known = document.known_rotation(index)) {
      rotations.push_back(*known);
      continue;
    }
    // Loading notes the rotation; a page that fails to load reads 0.
    (void)open_page_to_read(lock, document, index);
    rotations.push_back(document.known_rotation(index).value_or(0));
  }
  return rotations;
}

}  // namespace tavorin::pdf
