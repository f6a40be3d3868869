#include "args/live_op_decoding.h"

#include <array>

#include "args/edit_plan_decoding.h"

namespace tavorin::args {

namespace {

using namespace pdf;

constexpr std::array<std::string_view, 6> kLiveOpNames = {"move",   "setFill", "setStroke",
                                                          "resize", "setText", "setHidden"};
constexpr TaggedUnion kLiveOp{"LiveOp", "kind", kLiveOpNames};

template <typename Op>
Decoded<LiveOp> decode_op(const VariantBody& body, std::string_view variant,
                          std::span<const Member<Op>> members) {
  return decode_variant_as<LiveOp>(body, kLiveOp, variant, members);
}

}  // namespace

Decoded<LiveOp> decode_live_op(JsonRef value) {
  auto tag = decode_union_tag(value, kLiveOp);
  if (!tag) return std::unexpected(tag.error());
  const VariantBody& body = tag->second;
  switch (tag->first) {
    case 0: return decode_op(body, "Move", move_op_members());
    case 1: return decode_op(body, "SetFill", set_fill_op_members());
    case 2: return decode_op(body, "SetStroke", set_stroke_op_members());
    case 3: return decode_op(body, "Resize", resize_op_members());
    case 4: return decode_op(body, "SetText", set_text_op_members());
    default: {
      static const std::array<Member<SetHiddenOp>, 1> members = {
          member("hidden", &SetHiddenOp::hidden, decode_bool)};
      return decode_op(body, "SetHidden", std::span<const Member<SetHiddenOp>>(members));
    }
  }
}

Decoded<std::vector<ObjectLiveEdit>> decode_live_edits(JsonRef value) {
  static const std::array<Member<ObjectLiveEdit>, 2> members = {
      member("object", &ObjectLiveEdit::object, decode_u32),
      member("op", &ObjectLiveEdit::op, decode_live_op)};
  return decode_list(value, [](JsonRef edit) {
    return decode_struct<ObjectLiveEdit>(edit, "LiveEdit", std::span<const Member<ObjectLiveEdit>>(members));
  });
}

}  // namespace tavorin::args
