// Live edits: one change of one object of an open document, made at once
// and kept in the open engine document (not written to disk).
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <variant>

#include "document/owned_document.h"
#include "errors/core_error.h"
#include "plan/edit_plan.h"

namespace tavorin::pdf {

// A live edit takes the forms of the plan's object edits (move, setFill,
// setStroke, resize, setText), and one of its own:
// setHidden moves the object kHiddenOffsetPt up (true) or back down (false);
// it keeps its place in the page's object list, so indices stay valid.
struct SetHiddenOp {
  bool hidden = false;
  bool operator==(const SetHiddenOp&) const = default;
};

using LiveOp = std::variant<MoveOp, SetFillOp, SetStrokeOp, ResizeOp, SetTextOp, SetHiddenOp>;

// Applies `op` to object `object_index` of page `page_index` and regenerates
// the page's content, so that a later save writes what the page now shows.
// The document is marked edited first, even when the edit then fails.
// Failures, each leaving the page as it was:
// - NoSuchPage when the page cannot be opened;
// - Unsupported "на странице нет объекта {index}" for an index at or past the
//   page's object count;
// - Unsupported for a setText on an object that is not text, a resize to a
//   zero, negative or non-finite size, a non-finite move, a stroke width
//   that is negative or not finite, or a text with characters the object's
//   font cannot encode;
// - Unsupported unwritable_page_error() when rewriting the page's content
//   would lose something shown that the engine cannot write;
// - Pdfium when the engine refuses a change or the regeneration.
// Takes the PDFium lock itself; the caller holds the registry mutex.
std::expected<void, CoreError> edit_page_object(OwnedDocument& document, std::uint32_t page_index,
                                                std::uint32_t object_index, const LiveOp& op);

// One change of a group edit: `op` on object `object` of the page.
struct ObjectLiveEdit {
  std::uint32_t object = 0;
  LiveOp op;
};

// Applies `edits` in order to objects of page `page_index` as one change,
// regenerating the page's content once at the end (a group of hundreds of
// objects costs one regeneration, not hundreds). Fails as
// edit_page_object does, with the first failing edit's error; every index
// is checked before anything changes, and when an edit fails after others
// were applied, those are taken back (each by the opposite change, made
// from the object as it was), so the page stays as it was. An empty list
// changes nothing and does not mark the document. Takes the PDFium lock
// itself; the caller holds the registry mutex.
std::expected<void, CoreError> edit_page_objects(OwnedDocument& document, std::uint32_t page_index,
                                                 std::span<const ObjectLiveEdit> edits);

}  // namespace tavorin::pdf
