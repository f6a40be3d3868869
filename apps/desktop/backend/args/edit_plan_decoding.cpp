/*
 * Decodes an apply_plan edit plan. Each member type has a static table of key, field pointer,
 * decoder and required flag, and decode_struct reads either an object by key or an array by table
 * position. The plan decoder nests these tables through list_of and optional_of. The tagged
 * ObjectOp hands its shared variants to decode_shared_op and handles only delete itself. Table
 * order is therefore the positional wire order, and a table's size is the element count quoted in
 * array-length errors.
 */
#include "args/edit_plan_decoding.h"

#include <array>

#include "args/shared_edit_decoding.h"

namespace tavorin::args {

using namespace pdf;

namespace {

// These indexes are the tag indexes that decode_union_tag returns, and the unknown-variant message
// lists the names in this order.
constexpr std::array<std::string_view, 6> kObjectOpNames = {"move",    "delete",    "setText",
                                                            "setFill", "setStroke", "resize"};
constexpr TaggedUnion kObjectOp{"ObjectOp", "kind", kObjectOpNames};

}  // namespace

// A null tip decodes to none; any other value must be an [x, y] pair.
Decoded<std::optional<PlanPoint>> decode_callout_tip(JsonRef value) {
  return decode_optional(value, decode_plan_point);
}

// Each stroke is a list of [x, y] points, and an empty stroke is accepted, as the test shows.
Decoded<std::vector<InkStroke>> decode_ink_strokes(JsonRef value) {
  return decode_list(value, list_of(decode_plan_point));
}

// The names must stay in the order of NumberPlace's values, since decode_enum casts the matched
// index straight to the enum: "bottomCenter" at index 4 becomes value 4.
Decoded<NumberPlace> decode_number_place(JsonRef value) {
  static constexpr std::array<std::string_view, 6> names = {"topLeft",    "topCenter",    "topRight",
                                                            "bottomLeft", "bottomCenter", "bottomRight"};
  return decode_enum<NumberPlace>(value, names);
}

Decoded<AnnotationKind> decode_annotation_kind(JsonRef value) {
  static constexpr std::array<std::string_view, 6> names = {"highlight", "underline", "strikeout",
                                                            "squiggly",  "note",      "square"};
  return decode_enum<AnnotationKind>(value, names);
}

// These names differ from the annotation kinds: "strike" here against "strikeout" there.
Decoded<MarkupKind> decode_markup_kind(JsonRef value) {
  static constexpr std::array<std::string_view, 4> names = {"highlight", "underline", "strike", "cover"};
  return decode_enum<MarkupKind>(value, names);
}

Decoded<ObjectOp> decode_object_op(JsonRef value) {
  auto tag = decode_union_tag(value, kObjectOp);
  if (!tag) return std::unexpected(tag.error());
  const auto& [index, body] = *tag;
  const std::string_view kind = kObjectOpNames[index];
  // decode_shared_op handles five of the six names; only "delete" gives none and falls through.
  if (auto shared = decode_shared_op<ObjectOp>(body, kObjectOp, kind)) return std::move(*shared);
  // "delete", the one without members.
  if (auto error = check_unit_variant(body)) return std::unexpected(*error);
  // Extra object keys beside "kind" are not an error: the test decodes {"kind": "delete",
  // "hidden": true} to DeleteOp.
  return ObjectOp(DeleteOp{});
}

Decoded<PlannedPage> decode_planned_page(JsonRef value) {
  // rotationDeg is a u16, so negative or fractional degrees are rejected rather than wrapped.
  static const std::array<Member<PlannedPage>, 3> members = {
      member("source", &PlannedPage::source, decode_u32),
      member("pageIndex", &PlannedPage::page_index, decode_u32),
      member("rotationDeg", &PlannedPage::rotation_deg, decode_u16)};
  return decode_struct(value, "PlannedPage", members_of(members));
}

Decoded<Stamp> decode_stamp(JsonRef value) {
  static const std::array<Member<Stamp>, 7> members = {
      member("signature", &Stamp::signature, decode_u32),
      member("page", &Stamp::page, decode_u64),
      member("x", &Stamp::x, decode_f32),
      member("y", &Stamp::y, decode_f32),
      member("width", &Stamp::width, decode_f32),
      member("rotationDeg", &Stamp::rotation_deg, decode_f32),
      member("opacity", &Stamp::opacity, decode_f32)};
  return decode_struct(value, "Stamp", members_of(members));
}

Decoded<Markup> decode_markup(JsonRef value) {
  // kind and color go through the name-enum and rgb decoders; page is a u64, so -1 is rejected.
  static const std::array<Member<Markup>, 8> members = {member("kind", &Markup::kind, decode_markup_kind),
                                                        member("page", &Markup::page, decode_u64),
                                                        member("x", &Markup::x, decode_f32),
                                                        member("y", &Markup::y, decode_f32),
                                                        member("width", &Markup::width, decode_f32),
                                                        member("height", &Markup::height, decode_f32),
                                                        member("color", &Markup::color, decode_rgb_color),
                                                        member("opacity", &Markup::opacity, decode_f32)};
  return decode_struct(value, "Markup", members_of(members));
}

Decoded<ObjectEdit> decode_object_edit(JsonRef value) {
  // op goes through decode_object_op, so a plan's object edit may delete but not setHidden, which
  // only live edits take.
  static const std::array<Member<ObjectEdit>, 3> members = {member("page", &ObjectEdit::page, decode_u64),
                                                            member("object", &ObjectEdit::object, decode_u32),
                                                            member("op", &ObjectEdit::op, decode_object_op)};
  return decode_struct(value, "ObjectEdit", members_of(members));
}

Decoded<Annotation> decode_annotation(JsonRef value) {
  // The last two members are optional: an absent contents stays an empty string and an absent
  // author stays none. In array form the eight leading members are enough.
  static const std::array<Member<Annotation>, 10> members = {
      member("kind", &Annotation::kind, decode_annotation_kind),
      member("page", &Annotation::page, decode_u64),
      member("x", &Annotation::x, decode_f32),
      member("y", &Annotation::y, decode_f32),
      member("width", &Annotation::width, decode_f32),
      member("height", &Annotation::height, decode_f32),
      member("color", &Annotation::color, decode_rgb_color),
      member("opacity", &Annotation::opacity, decode_f32),
      member("contents", &Annotation::contents, decode_string, false),
      member("author", &Annotation::author, optional_of(decode_string), false)};
  return decode_struct(value, "Annotation", members_of(members));
}

Decoded<FieldFill> decode_field_fill(JsonRef value) {
  // source may be omitted or null, and both leave it none.
  static const std::array<Member<FieldFill>, 3> members = {
      member("name", &FieldFill::name, decode_string), member("value", &FieldFill::value, decode_string),
      member("source", &FieldFill::source, optional_of(decode_u32), false)};
  return decode_struct(value, "FieldFill", members_of(members));
}

Decoded<Ink> decode_ink(JsonRef value) {
  static const std::array<Member<Ink>, 5> members = {
      member("page", &Ink::page, decode_u64), member("strokes", &Ink::strokes, decode_ink_strokes),
      member("color", &Ink::color, decode_rgb_color), member("width", &Ink::width, decode_f32),
      member("opacity", &Ink::opacity, decode_f32, false)};
  // An absent opacity keeps this prototype's 1.0 instead of zero; all the other members are
  // required.
  return decode_struct(value, "Ink", members_of(members), Ink{.opacity = 1.0f});
}

Decoded<Callout> decode_callout(JsonRef value) {
  static const std::array<Member<Callout>, 8> members = {
      member("page", &Callout::page, decode_u64),
      member("x", &Callout::x, decode_f32),
      member("y", &Callout::y, decode_f32),
      member("width", &Callout::width, decode_f32),
      member("height", &Callout::height, decode_f32),
      member("tip", &Callout::tip, decode_callout_tip, false),
      member("color", &Callout::color, decode_rgb_color),
      member("contents", &Callout::contents, decode_string)};
  return decode_struct(value, "Callout", members_of(members));
}

Decoded<Numbering> decode_numbering(JsonRef value) {
  // place accepts either a name string or a map whose single key is that name with a null value,
  // as the tests show.
  static const std::array<Member<Numbering>, 8> members = {
      member("place", &Numbering::place, decode_number_place),
      member("format", &Numbering::format, decode_string),
      member("start", &Numbering::start, decode_u32),
      member("from", &Numbering::from, decode_u64),
      member("to", &Numbering::to, decode_u64),
      member("sizePt", &Numbering::size_pt, decode_f32),
      member("marginPt", &Numbering::margin_pt, decode_f32),
      member("color", &Numbering::color, decode_rgb_color)};
  return decode_struct(value, "Numbering", members_of(members));
}

Decoded<Crop> decode_crop(JsonRef value) {
  // byContent must be a JSON boolean; an integer 1 is rejected.
  static const std::array<Member<Crop>, 7> members = {member("left", &Crop::left, decode_f32),
                                                      member("right", &Crop::right, decode_f32),
                                                      member("top", &Crop::top, decode_f32),
                                                      member("bottom", &Crop::bottom, decode_f32),
                                                      member("byContent", &Crop::by_content, decode_bool),
                                                      member("from", &Crop::from, decode_u64),
                                                      member("to", &Crop::to, decode_u64)};
  return decode_struct(value, "Crop", members_of(members));
}

Decoded<EditPlan> decode_edit_plan(JsonRef value) {
  // Only pages is required. The list members may be absent but not null, because decode_list
  // rejects null. numbering and crop accept null as none through optional_of.
  static const std::array<Member<EditPlan>, 10> members = {
      member("pages", &EditPlan::pages, list_of(decode_planned_page)),
      member("stamps", &EditPlan::stamps, list_of(decode_stamp), false),
      member("markups", &EditPlan::markups, list_of(decode_markup), false),
      member("objects", &EditPlan::objects, list_of(decode_object_edit), false),
      member("annotations", &EditPlan::annotations, list_of(decode_annotation), false),
      member("fills", &EditPlan::fills, list_of(decode_field_fill), false),
      member("inks", &EditPlan::inks, list_of(decode_ink), false),
      member("callouts", &EditPlan::callouts, list_of(decode_callout), false),
      member("numbering", &EditPlan::numbering, optional_of(decode_numbering), false),
      member("crop", &EditPlan::crop, optional_of(decode_crop), false)};
  // An empty array fails with a message quoting the table's size of ten, and eleven elements fail
  // as too many.
  return decode_struct(value, "EditPlan", members_of(members));
}

}  // namespace tavorin::args
