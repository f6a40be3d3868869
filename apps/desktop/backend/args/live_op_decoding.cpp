#include "args/live_op_decoding.h"

#include <array>

#include "args/edit_plan_decoding.h"

namespace tavorin::args {

namespace {

using namespace pdf;

constexpr std::array<std::string_view, 6> kLiveOpNames = {"move",   "setFill", "setStroke",
                                                          "resize", "setText", "setHidden"};
constexpr TaggedUnion kLiveOp{"LiveOp", "kind", kLiveOpNames};

template <typename Op, std::size_t N>
Decoded<LiveOp> decode_op(const VariantBody& body, std::string_view variant,
                          const std::array<Member<Op>, N>& members) {
  auto decoded = decode_variant_members<Op>(body, kLiveOp, variant, std::span<const Member<Op>>(members));
  if (!decoded) return std::unexpected(decoded.error());
  return Decoded<LiveOp>(std::in_place, std::in_place_type<Op>, std::move(*decoded));
}

}  // namespace

Decoded<LiveOp> deserialize_live_op(JsonRef value) {
  auto tag = decode_union_tag(value, kLiveOp);
  if (!tag) return std::unexpected(tag.error());
  const VariantBody& body = tag->second;
  switch (tag->first) {
    case 0: {
      static const std::array<Member<MoveOp>, 2> members = {member("dx", &MoveOp::dx, decode_f32),
                                                             member("dy", &MoveOp::dy, decode_f32)};
      return decode_op(body, "Move", members);
    }
    case 1: {
      static const std::array<Member<SetFillOp>, 2> members = {
          member("color", &SetFillOp::color, deserialize_rgb_color), member("alpha", &SetFillOp::alpha, decode_u8)};
      return decode_op(body, "SetFill", members);
    }
    case 2: {
      static const std::array<Member<SetStrokeOp>, 3> members = {
          member("color", &SetStrokeOp::color, deserialize_rgb_color),
          member("alpha", &SetStrokeOp::alpha, decode_u8), member("width", &SetStrokeOp::width, decode_f32)};
      return decode_op(body, "SetStroke", members);
    }
    case 3: {
      static const std::array<Member<ResizeOp>, 2> members = {member("width", &ResizeOp::width, decode_f32),
                                                               member("height", &ResizeOp::height, decode_f32)};
      return decode_op(body, "Resize", members);
    }
    case 4: {
      static const std::array<Member<SetTextOp>, 1> members = {member("text", &SetTextOp::text, decode_string)};
      return decode_op(body, "SetText", members);
    }
    default: {
      static const std::array<Member<SetHiddenOp>, 1> members = {
          member("hidden", &SetHiddenOp::hidden, decode_bool)};
      return decode_op(body, "SetHidden", members);
    }
  }
}

}  // namespace tavorin::args
