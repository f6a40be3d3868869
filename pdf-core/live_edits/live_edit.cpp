#include "live_edits/live_edit.h"

#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "document/page_access.h"
#include "engine/handles.h"
#include "fonts/placed_fonts.h"
#include "live_edits/logged_edits.h"
#include "live_edits/own_clips.h"
#include "objects/object_bounds.h"
#include "objects/object_errors.h"
#include "objects/placement.h"
#include "objects/text_objects.h"
#include "objects/word_gaps.h"
#include "plan/plan_values_check.h"
#include "text/code_points.h"
#include "text/unicode.h"
#include "text/utf16.h"

namespace tavorin::pdf {

namespace {

CoreError engine_refusal(const char* step) { return error_from_pdfium_text(EngineFailure::unknown(step)); }

using Result = std::expected<void, CoreError>;

// The text without white space, which the layout may add or drop.
std::u32string visible_characters(std::u32string_view text) {
  std::u32string out;
  for (char32_t c : text) {
    if (!text::is_white_space(c)) out += c;
  }
  return out;
}

// Whether the object now reads as `wanted`. The engine writes a character
// its font cannot encode as some other code without a word, so a text that
// reads back differently would put other letters into the document.
bool text_reads_back(const PdfiumApi& api, FPDF_PAGE page, FPDF_PAGEOBJECT object, std::string_view wanted) {
  const auto read = text_object_text(api, page, object);
  return read &&
         visible_characters(text::decode_utf8(*read)) == visible_characters(text::decode_utf8(wanted));
}

// Whether `units` set in the font of the text object `object` reads back as
// `wanted`: tried on a stand-in put on the page for the reading and taken
// off again, so that a text the font cannot encode never touches the object
// (a page kept loaded keeps what is done to its objects).
std::expected<bool, CoreError> text_encodes(const PdfiumApi& api, FPDF_DOCUMENT document, FPDF_PAGE page,
                                            FPDF_PAGEOBJECT object, const std::u16string& units,
                                            std::string_view wanted) {
  float size = 0;
  if (!api.FPDFTextObj_GetFontSize(object, &size) || !(size > 0)) size = 1;
  PageObjectPtr probe(api.FPDFPageObj_CreateTextObj(document, api.FPDFTextObj_GetFont(object), size),
                      PageObjectDestroyer{&api});
  if (!probe) return std::unexpected(engine_refusal("trying the text"));
  if (!api.FPDFText_SetText(probe.get(), reinterpret_cast<FPDF_WIDESTRING>(units.c_str()))) {
    return std::unexpected(engine_refusal("setting the text"));
  }
  api.FPDFPage_InsertObject(page, probe.get());
  const bool reads_back = text_reads_back(api, page, probe.get(), wanted);
  if (!api.FPDFPage_RemoveObject(page, probe.get())) {
    (void)probe.release();  // the page still owns it
    return std::unexpected(engine_refusal("taking the trial text off the page"));
  }
  return reads_back;
}

// Applies one operation to the object without regenerating. Every check
// that can refuse the operation comes before the object is changed; only
// the engine refusing a change can leave it half changed.
struct OpApplier {
  const PdfiumApi& api;
  LoadedDocument& document;
  FPDF_PAGE page;
  std::uint32_t index;
  FPDF_PAGEOBJECT object;
  // Set when the text went into its placed font as a new object, which only
  // the engine's regeneration writes.
  bool* replaced_object = nullptr;

  Result translate(float dx, float dy) const {
    // The box must stay finite, or the page's content would hold numbers no
    // reader accepts.
    if (!std::isfinite(dx) || !std::isfinite(dy)) return std::unexpected(bad_offset_error());
    if (const auto box = page_object_bounds(api, object)) {
      if (!std::isfinite(box->left + dx) || !std::isfinite(box->right + dx) ||
          !std::isfinite(box->bottom + dy) || !std::isfinite(box->top + dy)) {
        return std::unexpected(bad_offset_error());
      }
    }
    const bool own_clip = takes_clip_along();
    const FS_MATRIX change{1, 0, 0, 1, dx, dy};
    auto moved = transform_page_object(api, nullptr, object, change);
    if (moved && own_clip) move_clip_with_object(api, object, change);
    return moved;
  }

  // A picture or drawing cropped by a frame of its own takes it along, as
  // the saved page does.
  bool takes_clip_along() const {
    return api.FPDFPageObj_GetType(object) != engine_const::kPageObjText &&
           has_own_clip(api, page, static_cast<int>(index));
  }

  Result operator()(const MoveOp& op) const { return translate(op.dx, op.dy); }

  Result operator()(const SetFillOp& op) const {
    if (!api.FPDFPageObj_SetFillColor(object, op.color.red, op.color.green, op.color.blue, op.alpha)) {
      return std::unexpected(engine_refusal("setting the fill colour"));
    }
    return {};
  }

  Result operator()(const SetStrokeOp& op) const {
    if (!std::isfinite(op.width) || op.width < 0) return std::unexpected(bad_stroke_width_error());
    if (!api.FPDFPageObj_SetStrokeColor(object, op.color.red, op.color.green, op.color.blue, op.alpha)) {
      return std::unexpected(engine_refusal("setting the stroke colour"));
    }
    if (!api.FPDFPageObj_SetStrokeWidth(object, op.width)) {
      return std::unexpected(engine_refusal("setting the stroke width"));
    }
    // The engine measures an object's box anew only when it moves: without
    // this, the page kept loaded would go on answering the old line's box.
    const FS_MATRIX identity{1, 0, 0, 1, 0, 0};
    if (!api.FPDFPageObj_TransformF(object, &identity)) {
      return std::unexpected(engine_refusal("measuring the object anew"));
    }
    return {};
  }

  Result operator()(const ResizeOp& op) const {
    const bool own_clip = takes_clip_along();
    const auto before = page_object_bounds(api, object);
    auto resized = resize_page_object(api, nullptr, object, op.width, op.height);
    const auto after = resized && own_clip && before ? page_object_bounds(api, object) : std::nullopt;
    if (after && before->width() > 0 && before->height() > 0) {
      // The box scaled about its lower-left corner, which stays.
      const float sx = after->width() / before->width(), sy = after->height() / before->height();
      move_clip_with_object(
          api, object,
          FS_MATRIX{sx, 0, 0, sy, before->left - sx * before->left, before->bottom - sy * before->bottom});
    }
    return resized;
  }

  Result operator()(const SetTextOp& op) const {
    if (api.FPDFPageObj_GetType(object) != engine_const::kPageObjText) {
      return std::unexpected(not_text_object_error());
    }
    if (has_nul_character(op.text)) return std::unexpected(nul_in_text_error());
    const std::u16string units = text::utf8_to_utf16(op.text.empty() ? std::string(" ") : op.text);
    auto encodes = text_encodes(api, document.handle(), page, object, units, op.text);
    if (!encodes) return std::unexpected(encodes.error());
    bool fits = *encodes;
    if (fits) {
      auto gaps = keeps_word_gaps(api, document.handle(), page, object, op.text);
      if (!gaps) return std::unexpected(gaps.error());
      fits = *gaps;
    }
    if (!fits) {
      // Placed text keeps its font file: the embedded cut grows to the new
      // letters, and to the space.
      if (auto replaced = set_text_in_placed_font(document, page, index, object, op.text)) {
        if (replaced_object && *replaced) *replaced_object = true;
        return *replaced;
      }
      return std::unexpected(*encodes ? no_word_gap_error() : unencodable_text_error());
    }
    if (!api.FPDFText_SetText(object, reinterpret_cast<FPDF_WIDESTRING>(units.c_str()))) {
      return std::unexpected(engine_refusal("setting the text"));
    }
    return {};
  }

  Result operator()(const SetHiddenOp& op) const {
    return translate(0, op.hidden ? kHiddenOffsetPt : -kHiddenOffsetPt);
  }
};

// The change that takes `op` back, read from the object before `op` is
// applied; nothing when the object's state cannot be read (its paint or
// text), so that edit cannot be taken back.
std::optional<LiveOp> opposite_edit(const PdfiumApi& api, FPDF_PAGE page, FPDF_PAGEOBJECT object,
                                    const LiveOp& op) {
  struct Opposite {
    const PdfiumApi& api;
    FPDF_PAGE page;
    FPDF_PAGEOBJECT object;

    std::optional<LiveOp> operator()(const MoveOp& move) const { return MoveOp{-move.dx, -move.dy}; }
    std::optional<LiveOp> operator()(const SetHiddenOp& hide) const { return SetHiddenOp{!hide.hidden}; }
    std::optional<LiveOp> operator()(const ResizeOp&) const {
      // A resize keeps the box's lower-left corner, so resizing to the old
      // size puts the object back.
      const auto box = page_object_bounds(api, object);
      if (!box) return std::nullopt;
      return ResizeOp{box->width(), box->height()};
    }
    std::optional<LiveOp> operator()(const SetFillOp&) const {
      unsigned r = 0, g = 0, b = 0, a = 0;
      if (!api.FPDFPageObj_GetFillColor(object, &r, &g, &b, &a)) return std::nullopt;
      return SetFillOp{
          {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)},
          static_cast<std::uint8_t>(a)};
    }
    std::optional<LiveOp> operator()(const SetStrokeOp&) const {
      unsigned r = 0, g = 0, b = 0, a = 0;
      float width = 0;
      if (!api.FPDFPageObj_GetStrokeColor(object, &r, &g, &b, &a) ||
          !api.FPDFPageObj_GetStrokeWidth(object, &width)) {
        return std::nullopt;
      }
      return SetStrokeOp{
          {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)},
          static_cast<std::uint8_t>(a),
          width};
    }
    std::optional<LiveOp> operator()(const SetTextOp&) const {
      auto text = text_object_text(api, page, object);
      if (!text) return std::nullopt;
      return SetTextOp{std::move(*text)};
    }
  };
  return std::visit(Opposite{api, page, object}, op);
}

// The numbers of `op` that the page would hold (see check_live_points).
Result check_op_numbers(const LiveOp& op) {
  if (const auto* move = std::get_if<MoveOp>(&op)) {
    if (auto ok = check_live_points(move->dx, "dx"); !ok) return ok;
    return check_live_points(move->dy, "dy");
  }
  if (const auto* stroke = std::get_if<SetStrokeOp>(&op)) return check_live_points(stroke->width, "width");
  if (const auto* resize = std::get_if<ResizeOp>(&op)) {
    if (auto ok = check_live_points(resize->width, "width"); !ok) return ok;
    return check_live_points(resize->height, "height");
  }
  return {};
}

}  // namespace

std::expected<void, CoreError> edit_page_object(OwnedDocument& owned, std::uint32_t page_index,
                                                std::uint32_t object_index, const LiveOp& op) {
  const ObjectLiveEdit edit{object_index, op};
  return edit_page_objects(owned, page_index, std::span(&edit, 1));
}

std::expected<void, CoreError> edit_page_objects(OwnedDocument& owned, std::uint32_t page_index,
                                                 std::span<const ObjectLiveEdit> edits) {
  if (edits.empty()) return {};
  PdfiumLock lock;
  owned.mark_edited();
  LoadedDocument& document = owned.loaded_mut();
  const PdfiumApi& api = document.api();
  document.keep_page_loaded(page_index);  // its object indices must not move from now on
  auto page = open_page_or_no_such_page(lock, document, page_index);
  if (!page) return std::unexpected(page.error());

  const int count = api.FPDFPage_CountObjects(page->get());
  for (const ObjectLiveEdit& edit : edits) {
    if (count <= 0 || edit.object >= static_cast<std::uint32_t>(count)) {
      return std::unexpected(missing_object_error(edit.object));
    }
    if (!api.FPDFPage_GetObject(page->get(), static_cast<int>(edit.object))) {
      return std::unexpected(engine_refusal("taking a page object"));
    }
    if (auto ok = check_op_numbers(edit.op); !ok) return ok;
  }
  // The changes are noted for the page's content, which the engine could
  // not always write back; the open page shows them at once.
  const std::optional<PageContentEdits> log_before =
      document.content_edits().contains(page_index)
          ? std::optional<PageContentEdits>(document.content_edits().at(page_index))
          : std::nullopt;
  PageContentEdits& log = begin_logged_edits(api, document, page_index, page->get());
  bool replaced_object = false;

  // The opposite of every edit applied so far, to take them back when a
  // later one fails.
  std::vector<ObjectLiveEdit> taken_back;
  taken_back.reserve(edits.size());
  const auto take_back = [&] {
    for (auto undo = taken_back.rbegin(); undo != taken_back.rend(); ++undo) {
      FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page->get(), static_cast<int>(undo->object));
      if (object) (void)std::visit(OpApplier{api, document, page->get(), undo->object, object}, undo->op);
    }
    if (log_before) {
      document.content_edits()[page_index] = *log_before;
    } else {
      document.content_edits().erase(page_index);
    }
  };
  for (const ObjectLiveEdit& edit : edits) {
    // Fetched for each edit: a text set in its placed font replaces the object.
    FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page->get(), static_cast<int>(edit.object));
    if (!object) {
      take_back();
      return std::unexpected(engine_refusal("taking a page object"));
    }
    std::optional<LiveOp> opposite = opposite_edit(api, page->get(), object, edit.op);
    const auto transform = logged_transform(api, object, edit.op);
    OpApplier applier{api, document, page->get(), edit.object, object};
    bool replaced_here = false;
    applier.replaced_object = &replaced_here;
    if (auto applied = std::visit(applier, edit.op); !applied) {
      take_back();
      return applied;
    }
    // A new object is written from what it was made of, its text noted with it.
    if (replaced_here && edit.object < log.objects.size()) replaced_object = true;
    if (opposite) taken_back.push_back({edit.object, std::move(*opposite)});
    note_change(log.changes[edit.object], edit.op, transform);
  }
  if (replaced_object) {
    // The engine writes the placed font's object in an old one's place, and the noted changes with it.
    if (auto regenerated = regenerate_with_new_object(lock, document, page_index, page->get());
        !regenerated) {
      take_back();
      return regenerated;
    }
  }
  return {};
}

}  // namespace tavorin::pdf
