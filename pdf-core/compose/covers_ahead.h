// The covered pages of a saved file's update written again ahead of the
// update, on worker threads: reading a page's content, finding the glyphs
// under its covers, writing the content without them and packing it is
// most of a cover save's time, and each page's is its own. A page that
// makes new objects (copies of the forms or pictures it draws) is left to
// the update, which numbers new objects in page order, so the saved bytes
// never depend on the threads' timing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "compose/cover_rewrites.h"
#include "compose/ordered_work.h"

namespace tavorin::pdf {

// A covered page's content as the update writes it: nothing in `covered`
// when the content cannot be written here (the engine then clears the
// page), nothing in `packed` when zlib failed.
struct PreparedCover {
  std::optional<CoveredStream> covered;
  std::optional<std::string> packed;
};

// A covered page of the saved file: its number in the plan, its dictionary
// and its resources (null: none).
struct CoveredPage {
  std::uint32_t index = 0;
  const PdfValue* dictionary = nullptr;
  const PdfValue* resources = nullptr;
};

// Page `page`'s content with its covers applied and packed; `new_object`
// makes the copies of the forms and pictures it draws.
PreparedCover prepare_cover(const CoverRewrites& covers, const SavedPdf& file, const CoveredPage& page,
                            const NewObject& new_object);

class CoversAhead {
 public:
  // Begins on `pages` (which, with `covers` and `file`, must outlive this)
  // in their order. Without worker threads to spare, or when `file` may
  // not be read from several threads, nothing is done ahead.
  CoversAhead(const CoverRewrites& covers, const SavedPdf& file, std::vector<CoveredPage> pages);

  // The content of `page`, the next of the pages given, or nothing when
  // the caller is to prepare it itself with its own numbering of new
  // objects (or asks out of order).
  std::optional<PreparedCover> take(std::uint32_t page);

 private:
  const CoverRewrites& covers_;
  const SavedPdf& file_;
  std::vector<CoveredPage> pages_;
  std::size_t next_ = 0;
  std::unique_ptr<OrderedWork<std::optional<PreparedCover>>> work_;  // last: stopped first
};

}  // namespace tavorin::pdf
