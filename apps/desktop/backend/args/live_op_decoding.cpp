/*
 * Decodes a LiveOp by reading its kind tag and handing the five shared edits to decode_shared_op,
 * decoding only setHidden here. It then reuses that decoder for each element of an edit list.
 */
#include "args/live_op_decoding.h"

#include <array>

#include "args/shared_edit_decoding.h"

namespace tavorin::args {

namespace {

using namespace pdf;

constexpr std::array<std::string_view, 6> kLiveOpNames = {"move",   "setFill", "setStroke",
                                                          "resize", "setText", "setHidden"};
constexpr TaggedUnion kLiveOp{"LiveOp", "kind", kLiveOpNames};

}  // namespace

Decoded<LiveOp> decode_live_op(JsonRef value) {
  auto tag = decode_union_tag(value, kLiveOp);
  if (!tag) return std::unexpected(tag.error());
  const auto& [index, body] = *tag;
  if (auto shared = decode_shared_op<LiveOp>(body, kLiveOp, kLiveOpNames[index])) return std::move(*shared);
  // "setHidden", the live edits' own.
  static const std::array<Member<SetHiddenOp>, 1> members = {
      member("hidden", &SetHiddenOp::hidden, decode_bool)};
  // Reached only for index 5, since decode_shared_op returns none for no other name in
  // kLiveOpNames. "hidden" must be a JSON boolean.
  return decode_op<LiveOp>(body, kLiveOp, "SetHidden", members_of(members));
}

Decoded<std::vector<ObjectLiveEdit>> decode_live_edits(JsonRef value) {
  static const std::array<Member<ObjectLiveEdit>, 2> members = {
      member("object", &ObjectLiveEdit::object, decode_u32),
      member("op", &ObjectLiveEdit::op, decode_live_op)};
  return decode_list(value, [](JsonRef edit) {
    return decode_struct<ObjectLiveEdit>(edit, "LiveEdit", members_of(members));
  });
}

}  // namespace tavorin::args
