/*
 * Flattens the document's bookmark tree into OutlineEntry values with a depth-first walk under the
 * PDFium lock. read_document_outline starts OutlineWalk at the top level. visit records a titled
 * bookmark, then walks its children one level deeper, and take hands back the list. The seen_ set
 * and the entry list persist across the whole walk, so their limits end it early wherever they are
 * reached.
 */
#include "navigation/outline.h"

#include <unordered_set>

#include "engine/engine_text.h"
#include "text/unicode.h"

namespace tavorin::pdf {

namespace {

class OutlineWalk {
 public:
  explicit OutlineWalk(const LoadedDocument& document) : api_(document.api()), document_(document.handle()) {}

  // Visits the children of `parent` (null: the top level) at `depth`.
  void visit_children(FPDF_BOOKMARK parent, std::uint32_t depth) {
    // Depth 16 is refused, so a 20-level chain lists only levels 0 to 15.
    if (depth > kMaxOutlineDepth) return;
    for (FPDF_BOOKMARK child = api_.FPDFBookmark_GetFirstChild(document_, parent); child;
         child = api_.FPDFBookmark_GetNextSibling(document_, child)) {
      // This returns rather than skipping. Meeting a bookmark already seen ends its whole sibling
      // chain, so a chain that loops back (a, b, c, a) stops at the repeat.
      if (full() || !seen_.insert(child).second) return;
      visit(child, depth);
    }
  }

  std::vector<OutlineEntry> take() { return std::move(entries_); }

 private:
  bool full() const { return entries_.size() >= kMaxOutlineEntries || seen_.size() >= kMaxOutlineVisits; }

  void visit(FPDF_BOOKMARK bookmark, std::uint32_t depth) {
    std::string title = read_engine_utf16([&](void* buffer, unsigned long length) {
                          return api_.FPDFBookmark_GetTitle(bookmark, buffer, length);
                        }).value_or(std::string());
    if (!text::is_blank(title)) {
      OutlineEntry entry{std::move(title), std::nullopt, depth};
      if (FPDF_DEST dest = api_.FPDFBookmark_GetDest(document_, bookmark)) {
        const int page = api_.FPDFDest_GetDestPageIndex(document_, dest);
        if (page >= 0) entry.page = static_cast<std::uint32_t>(page);
      }
      entries_.push_back(std::move(entry));
    }
    visit_children(bookmark, depth + 1);
  }

  const PdfiumApi& api_;
  FPDF_DOCUMENT document_;
  std::vector<OutlineEntry> entries_;
  std::unordered_set<FPDF_BOOKMARK> seen_;
};

}  // namespace

std::vector<OutlineEntry> read_document_outline(const OwnedDocument& owned) {
  PdfiumLock lock;
  OutlineWalk walk(owned.loaded());
  walk.visit_children(nullptr, 0);
  return walk.take();
}

}  // namespace tavorin::pdf
