/*
 * Implements the colour and point decoders and the member tables of the five object edits that
 * both unions share. Each table is a function-local static, built on the first call and returned
 * as a span over it. The spans therefore stay valid for the program's life.
 */
#include "args/shared_edit_decoding.h"

namespace tavorin::args {

using namespace pdf;

Decoded<RgbColor> decode_rgb_color(JsonRef value) {
  auto rgb = decode_color(value);
  if (!rgb) return std::unexpected(rgb.error());
  // The three-element array from decode_color is spread into RgbColor in r, g, b order. A wrong
  // length or a value over 255 comes back as decode_color's error.
  return RgbColor{(*rgb)[0], (*rgb)[1], (*rgb)[2]};
}

Decoded<PlanPoint> decode_plan_point(JsonRef value) {
  // A bare number fails with "expected an array of length 2".
  auto xy = decode_array_of<float, 2>(value, decode_f32);
  if (!xy) return std::unexpected(xy.error());
  return PlanPoint{(*xy)[0], (*xy)[1]};
}

std::span<const Member<MoveOp>> move_op_members() {
  static const std::array<Member<MoveOp>, 2> members = {member("dx", &MoveOp::dx, decode_f32),
                                                        member("dy", &MoveOp::dy, decode_f32)};
  return members_of(members);
}

std::span<const Member<SetTextOp>> set_text_op_members() {
  static const std::array<Member<SetTextOp>, 1> members = {member("text", &SetTextOp::text, decode_string)};
  return members_of(members);
}

std::span<const Member<SetFillOp>> set_fill_op_members() {
  static const std::array<Member<SetFillOp>, 2> members = {
      member("color", &SetFillOp::color, decode_rgb_color), member("alpha", &SetFillOp::alpha, decode_u8)};
  return members_of(members);
}

std::span<const Member<SetStrokeOp>> set_stroke_op_members() {
  static const std::array<Member<SetStrokeOp>, 3> members = {
      member("color", &SetStrokeOp::color, decode_rgb_color), member("alpha", &SetStrokeOp::alpha, decode_u8),
      member("width", &SetStrokeOp::width, decode_f32)};
  return members_of(members);
}

std::span<const Member<ResizeOp>> resize_op_members() {
  static const std::array<Member<ResizeOp>, 2> members = {member("width", &ResizeOp::width, decode_f32),
                                                          member("height", &ResizeOp::height, decode_f32)};
  return members_of(members);
}

}  // namespace tavorin::args
