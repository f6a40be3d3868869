// The edit plan: the page's description of one output document. Decoded by
// the command layer from the "plan" argument of apply_plan and applied to the
// assembled output document by apply_edit_plan. Everything is owned by the
// plan; nothing refers back into the JSON it came from.
//
// Positions and sizes (x, y, width, height, tip, ink points) are fractions
// 0..1 of the page as shown after its planned rotation, x from the left edge
// and y from the bottom edge, (x, y) a rectangle's lower-left corner. Every
// `page`, `from` and `to` is a 0-based index of the output document (a
// position in `pages`).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tavorin::pdf {

// Red, green, blue, 0..255 each ([r, g, b] on the wire).
struct RgbColor {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const RgbColor&) const = default;
};

// One page of the output document, in output order.
struct PlannedPage {
  std::uint32_t source = 0;        // document id in the registry
  std::uint32_t page_index = 0;    // 0-based page of that document
  std::uint16_t rotation_deg = 0;  // clockwise turn added to the page's own rotation
  bool operator==(const PlannedPage&) const = default;
};

// A picture of the signature set (signature, typed text, watermark) placed on a page.
struct Stamp {
  std::uint32_t signature = 0;  // id in the signature set
  std::uint64_t page = 0;
  float x = 0;
  float y = 0;
  float width = 0;         // fraction of the shown width; the height follows the picture's aspect
  float rotation_deg = 0;  // clockwise turn about the box centre
  float opacity = 1;
  bool operator==(const Stamp&) const = default;
};

enum class MarkupKind : std::uint8_t { Highlight, Underline, Strike, Cover };

// A rectangle painted into the page content; a cover first takes out what lies under it.
struct Markup {
  MarkupKind kind = MarkupKind::Highlight;
  std::uint64_t page = 0;
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  RgbColor color;
  float opacity = 1;
  bool operator==(const Markup&) const = default;
};

// Edits of an existing page object ("kind" tags them on the wire).
struct MoveOp {
  float dx = 0;  // points, page space
  float dy = 0;
  bool operator==(const MoveOp&) const = default;
};
struct DeleteOp {
  bool operator==(const DeleteOp&) const = default;
};
struct SetTextOp {
  std::string text;  // UTF-8
  bool operator==(const SetTextOp&) const = default;
};
struct SetFillOp {
  RgbColor color;
  std::uint8_t alpha = 255;
  bool operator==(const SetFillOp&) const = default;
};
struct SetStrokeOp {
  RgbColor color;
  std::uint8_t alpha = 255;
  float width = 1;  // points
  bool operator==(const SetStrokeOp&) const = default;
};
struct ResizeOp {
  float width = 0;  // points, new bounding-box size
  float height = 0;
  bool operator==(const ResizeOp&) const = default;
};
// The six kinds in wire order: move, delete, setText, setFill, setStroke, resize.
using ObjectOp = std::variant<MoveOp, DeleteOp, SetTextOp, SetFillOp, SetStrokeOp, ResizeOp>;

struct ObjectEdit {
  std::uint64_t page = 0;
  std::uint32_t object = 0;  // index in the page's object list, content order
  ObjectOp op;
  bool operator==(const ObjectEdit&) const = default;
};

enum class AnnotationKind : std::uint8_t { Highlight, Underline, Strikeout, Squiggly, Note, Square };

struct Annotation {
  AnnotationKind kind = AnnotationKind::Highlight;
  std::uint64_t page = 0;
  float x = 0;
  float y = 0;
  float width = 0;  // a note ignores width and height: its box is 20 x 20 points
  float height = 0;
  RgbColor color;
  float opacity = 1;
  std::string contents;               // "" when absent
  std::optional<std::string> author;  // decoded, not written
  bool operator==(const Annotation&) const = default;
};

// A value for every widget of the form field `name` (full name).
// Check boxes: "да" ticks, anything else unticks; radio buttons: "да" selects.
// `source`, when given, is the document (registry id) whose field it is:
// documents merged into one output may each have a field of that name.
struct FieldFill {
  std::string name;
  std::string value;
  std::optional<std::uint32_t> source;  // none: that field in every source
  bool operator==(const FieldFill&) const = default;
};

struct PlanPoint {
  float x = 0;
  float y = 0;
  bool operator==(const PlanPoint&) const = default;
};
using InkStroke = std::vector<PlanPoint>;  // a polyline; may be empty

struct Ink {
  std::uint64_t page = 0;
  std::vector<InkStroke> strokes;
  RgbColor color;
  float width = 1;  // line width in points
  float opacity = 1.0f;
  bool operator==(const Ink&) const = default;
};

// A text box with an optional arrow towards `tip`.
struct Callout {
  std::uint64_t page = 0;
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  std::optional<PlanPoint> tip;
  RgbColor color;
  std::string contents;
  bool operator==(const Callout&) const = default;
};

enum class NumberPlace : std::uint8_t { TopLeft, TopCenter, TopRight, BottomLeft, BottomCenter, BottomRight };

struct Numbering {
  NumberPlace place = NumberPlace::BottomCenter;
  std::string format;  // "{n}" the page's number, "{всего}" the total
  std::uint32_t start = 1;
  std::uint64_t from = 0;  // first numbered output page, inclusive
  std::uint64_t to = 0;    // last numbered output page, inclusive
  float size_pt = 10;
  float margin_pt = 24;
  RgbColor color;
  bool operator==(const Numbering&) const = default;
};

struct Crop {
  float left = 0;  // margins as fractions of the shown width (left, right) and height (top, bottom)
  float right = 0;
  float top = 0;
  float bottom = 0;
  bool by_content = false;  // fit the frame to the drawn content; margins become room around it
  std::uint64_t from = 0;
  std::uint64_t to = 0;
  bool operator==(const Crop&) const = default;
};

struct EditPlan {
  std::vector<PlannedPage> pages;
  std::vector<Stamp> stamps;
  std::vector<Markup> markups;
  std::vector<ObjectEdit> objects;
  std::vector<Annotation> annotations;
  std::vector<FieldFill> fills;
  std::vector<Ink> inks;
  std::vector<Callout> callouts;
  std::optional<Numbering> numbering;
  std::optional<Crop> crop;
  bool operator==(const EditPlan&) const = default;
};

// One entry of the signature set (defined with the signature extraction).
struct ExtractedSignature;

// The signature pictures a plan's stamps use, by id; borrowed from the
// locked signature set for the length of one save.
using StampSignatureMap = std::map<std::uint32_t, const ExtractedSignature*>;

}  // namespace tavorin::pdf
