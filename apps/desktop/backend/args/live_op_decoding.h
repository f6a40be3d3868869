// Decoding the "op" argument of edit_object: a LiveOp tagged by "kind"
// ("move", "setFill", "setStroke", "resize", "setText", "setHidden") in
// object or array form, with the error texts of the structured decoders.
#pragma once

#include "args/structured_decoding.h"
#include "live_edits/live_edit.h"

namespace tavorin::args {

Decoded<pdf::LiveOp> decode_live_op(JsonRef value);

}  // namespace tavorin::args
