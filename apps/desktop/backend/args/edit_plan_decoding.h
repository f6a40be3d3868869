// Decoding the "plan" argument of apply_plan into an EditPlan: every member
// type in object form (members by key) or array form (members by position),
// with the error texts of the structured decoders.
#pragma once

#include "args/shared_edit_decoding.h"
#include "args/structured_decoding.h"
#include "plan/edit_plan.h"

namespace tavorin::args {

Decoded<pdf::EditPlan> decode_edit_plan(JsonRef value);

// One decoder per member type, used by the plan and open for tests.
Decoded<pdf::PlannedPage> decode_planned_page(JsonRef value);
Decoded<pdf::Stamp> decode_stamp(JsonRef value);
Decoded<pdf::Markup> decode_markup(JsonRef value);
Decoded<pdf::ObjectEdit> decode_object_edit(JsonRef value);
Decoded<pdf::Annotation> decode_annotation(JsonRef value);
Decoded<pdf::FieldFill> decode_field_fill(JsonRef value);
Decoded<pdf::Ink> decode_ink(JsonRef value);
Decoded<pdf::Callout> decode_callout(JsonRef value);
Decoded<pdf::Numbering> decode_numbering(JsonRef value);
Decoded<pdf::Crop> decode_crop(JsonRef value);

Decoded<std::optional<pdf::PlanPoint>> decode_callout_tip(JsonRef value);
Decoded<std::vector<pdf::InkStroke>> decode_ink_strokes(JsonRef value);
Decoded<pdf::NumberPlace> decode_number_place(JsonRef value);
Decoded<pdf::AnnotationKind> decode_annotation_kind(JsonRef value);
Decoded<pdf::MarkupKind> decode_markup_kind(JsonRef value);
Decoded<pdf::ObjectOp> decode_object_op(JsonRef value);

}  // namespace tavorin::args
