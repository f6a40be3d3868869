// The JSON form of page-object records: {"index", "kind", "x", "y", "width",
// "height"} and, when present, "text", "fontSize", "font", "fill",
// "stroke" ({"color": [r, g, b], "alpha"}) and "strokeWidth", in that order.
#pragma once

#include <span>

#include "json/json_writer.h"
#include "objects/page_object_info.h"

namespace tavorin::backend {

void write_paint(json::JsonWriter& out, const pdf::ObjectPaint& paint);
void write_page_object(json::JsonWriter& out, const pdf::PageObjectInfo& info);
// "[" records "]".
void write_object_list(json::JsonWriter& out, std::span<const pdf::PageObjectInfo> infos);

}  // namespace tavorin::backend
