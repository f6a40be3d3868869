/*
 * Writes page-object records to a JsonWriter using chained calls. write_object_list wraps one
 * write_page_object per record in an array, and write_page_object passes each paint that is
 * present to write_paint after writing that paint's key.
 */
#include "commands/object_records_json.h"

namespace tavorin::backend {

void write_paint(json::JsonWriter& out, const pdf::ObjectPaint& paint) {
  out.begin_object().key("color").begin_array();
  out.uint(paint.red).uint(paint.green).uint(paint.blue);
  out.end_array().field("alpha", paint.alpha).end_object();
}

void write_page_object(json::JsonWriter& out, const pdf::PageObjectInfo& info) {
  out.begin_object()
      .field("index", info.index)
      .field("kind", pdf::page_object_kind_name(info.kind))
      .field("x", info.x)
      .field("y", info.y)
      .field("width", info.width)
      .field("height", info.height);
  // Optional fields are written only when set, so a record without them simply has fewer members.
  // The order of these lines fixes the field order answers show.
  if (info.text) out.field("text", std::string_view(*info.text));
  if (info.font_size) out.field("fontSize", *info.font_size);
  if (info.font) out.field("font", std::string_view(*info.font));
  // key returns the writer, so write_paint supplies the value for that key.
  if (info.fill) write_paint(out.key("fill"), *info.fill);
  if (info.stroke) write_paint(out.key("stroke"), *info.stroke);
  if (info.stroke_width) out.field("strokeWidth", *info.stroke_width);
  out.end_object();
}

void write_object_list(json::JsonWriter& out, std::span<const pdf::PageObjectInfo> infos) {
  out.begin_array();
  for (const auto& info : infos) write_page_object(out, info);
  out.end_array();
}

}  // namespace tavorin::backend
