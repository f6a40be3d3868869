// The description of one page object as the object editor sees it: its
// kind and box, and in full mode its text, font and paints.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavorin::pdf {

enum class PageObjectKind : std::uint8_t { Text, Path, Image, Shading, Form, Unsupported };

// "text", "path", "image", "shading", "form" or "unsupported".
std::string_view page_object_kind_name(PageObjectKind kind);

// A fill or stroke colour, each component 0..255; alpha is never 0.
struct ObjectPaint {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 255;

  bool operator==(const ObjectPaint&) const = default;
};

struct PageObjectInfo {
  std::uint32_t index = 0;  // position in the page's object list
  PageObjectKind kind = PageObjectKind::Unsupported;
  // The axis-aligned box around the object, PDF points from the page origin.
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  // Full descriptions only; text, font and font_size for text objects only.
  std::optional<std::string> text;
  std::optional<std::string> font;
  std::optional<float> font_size;
  std::optional<ObjectPaint> fill;
  std::optional<ObjectPaint> stroke;
  std::optional<float> stroke_width;
};

}  // namespace tavorin::pdf
