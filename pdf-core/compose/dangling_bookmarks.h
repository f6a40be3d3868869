// Bookmarks whose page is no longer in the document (the output of a plan
// that drops pages of its first source keeps that source's outline). The
// engine tells which bookmarks lead nowhere; it cannot change an outline,
// so they are taken out of the saved file with an incremental update.
#pragma once

#include <cstdint>
#include <vector>

#include "document/owned_document.h"
#include "errors/core_error.h"

namespace tavorin::pdf {

// The document's outline as the engine walks it: every bookmark in order
// (each before its children), with its number of children and whether its
// destination names a page the document does not have.
struct BookmarkWalk {
  std::vector<std::uint32_t> child_counts;
  std::vector<bool> dangling;
  bool complete = true;  // false when a loop, the depth or the size stopped the walk

  bool has_dangling() const;
};

// Call with the PDFium lock held.
BookmarkWalk walk_bookmarks(const PdfiumLock& lock, const LoadedDocument& document);

// Takes the dangling bookmarks of `walk` out of `bytes`, the saved file of
// the walked document, with an incremental update: a dangling bookmark
// without children that stay goes, with its neighbours and parents linked
// anew and the counts of shown bookmarks corrected; one with children that
// stay keeps its title but loses its destination. Answers false and leaves
// the bytes alone when the walk is incomplete or the file's outline does
// not match it.
bool drop_dangling_bookmarks(std::vector<std::uint8_t>& bytes, const BookmarkWalk& walk);

}  // namespace tavorin::pdf
