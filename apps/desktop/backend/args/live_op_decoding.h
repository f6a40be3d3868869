// Decoding the "op" argument of edit_object, a LiveOp tagged by "kind"
// ("move", "setFill", "setStroke", "resize", "setText", "setHidden") in
// object or array form, and the list of such ops of edit_objects, with the
// error texts of the structured decoders.
#pragma once

#include "args/structured_decoding.h"
#include "live_edits/live_edit.h"

namespace tavorin::args {

Decoded<pdf::LiveOp> decode_live_op(JsonRef value);

// The "edits" argument of edit_objects: a list of {"object": u32, "op":
// LiveOp} (struct LiveEdit, also as the array [object, op]).
Decoded<std::vector<pdf::ObjectLiveEdit>> decode_live_edits(JsonRef value);

}  // namespace tavorin::args
