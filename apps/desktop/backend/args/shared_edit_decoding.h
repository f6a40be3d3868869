// What the edit-plan decoder and the live-edit decoder share: the table
// helpers, colours and points, name enums, and the object edits both unions
// carry (move, setText, setFill, setStroke, resize) with the same keys,
// kinds and messages. Each union keeps only its own variants.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "args/structured_decoding.h"
#include "plan/edit_plan.h"

namespace tavorin::args {

// A member table as the span decode_struct takes.
template <typename T, std::size_t N>
std::span<const Member<T>> members_of(const std::array<Member<T>, N>& table) {
  return {table.data(), table.size()};
}

// A decoder of a list of what `decoder` decodes.
template <typename Decoder>
auto list_of(Decoder decoder) {
  return [decoder](JsonRef value) { return decode_list(value, decoder); };
}

// A decoder of null (none) or what `decoder` decodes.
template <typename Decoder>
auto optional_of(Decoder decoder) {
  return [decoder](JsonRef value) { return decode_optional(value, decoder); };
}

// A name enum whose C++ values follow `names` in order.
template <typename Enum, std::size_t N>
Decoded<Enum> decode_enum(JsonRef value, const std::array<std::string_view, N>& names) {
  auto index = decode_name_enum(value, std::span<const std::string_view>(names.data(), names.size()));
  if (!index) return std::unexpected(index.error());
  return static_cast<Enum>(*index);
}

// [r, g, b], each an integer 0..255.
Decoded<pdf::RgbColor> decode_rgb_color(JsonRef value);
// [x, y], two f32.
Decoded<pdf::PlanPoint> decode_plan_point(JsonRef value);

// The members of the shared object edits, in wire order.
std::span<const Member<pdf::MoveOp>> move_op_members();
std::span<const Member<pdf::SetTextOp>> set_text_op_members();
std::span<const Member<pdf::SetFillOp>> set_fill_op_members();
std::span<const Member<pdf::SetStrokeOp>> set_stroke_op_members();
std::span<const Member<pdf::ResizeOp>> resize_op_members();

// A struct variant `variant` ("Move", as messages name it) of the union
// `shape`, decoded into the union's C++ type.
template <typename Variant, typename Op>
Decoded<Variant> decode_op(const VariantBody& body, const TaggedUnion& shape, std::string_view variant,
                           std::span<const Member<Op>> members) {
  return decode_variant_as<Variant>(body, shape, variant, members);
}

// The shared object edit tagged `kind` ("move", "setText", "setFill",
// "setStroke", "resize"), decoded into `Variant`; none for any other kind,
// which the union decodes itself.
template <typename Variant>
std::optional<Decoded<Variant>> decode_shared_op(const VariantBody& body, const TaggedUnion& shape,
                                                 std::string_view kind) {
  if (kind == "move") return decode_op<Variant>(body, shape, "Move", move_op_members());
  if (kind == "setText") return decode_op<Variant>(body, shape, "SetText", set_text_op_members());
  if (kind == "setFill") return decode_op<Variant>(body, shape, "SetFill", set_fill_op_members());
  if (kind == "setStroke") return decode_op<Variant>(body, shape, "SetStroke", set_stroke_op_members());
  if (kind == "resize") return decode_op<Variant>(body, shape, "Resize", resize_op_members());
  return std::nullopt;
}

}  // namespace tavorin::args
