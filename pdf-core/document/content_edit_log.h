// Live edits of page objects kept as changes of the page's content, to be
// written into the page's own content when the document is saved: the
// engine shows the edited objects at once, but cannot write every page it
// can draw (Type3 text, inline pictures, shadings would be lost).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "geometry/matrix.h"

namespace tavorin::pdf {

// An object of the page as its content draws it, before any logged change:
// the engine's type, matrix and (for text) font size.
struct LoggedObject {
  int type = 0;
  Matrix matrix;
  double font_size = 0;
};

struct LoggedChange {
  // Page-space transform applied after the object's own (identity: none).
  Matrix transform;
  std::optional<std::array<double, 3>> fill;  // 0..1
  std::optional<std::array<double, 3>> stroke;
  std::optional<double> stroke_width;
  // The last fill and stroke alpha set (255: opaque); a translucent paint
  // is drawn through a graphics state added to the page's resources.
  int fill_alpha = 255;
  int stroke_alpha = 255;
  std::optional<std::string> text;  // UTF-8, as the engine was given it
  // Taken out of the page (an object the plan deletes); the engine still
  // holds it until the content is written.
  bool removed = false;
};

// An object put on the page since its content was last written: what the
// save makes it from, after the page's own content, in a state of its own.
// Its changes since are noted by its index like any other's.
struct AddedObject {
  enum class Kind { Text, Picture };
  Kind kind = Kind::Text;
  Matrix matrix;  // page space, as first placed
  // Text: the font file it is set in, its size, its text (UTF-8) and fill.
  std::shared_ptr<const std::vector<std::uint8_t>> font;
  double font_size = 0;
  std::string text;
  std::array<unsigned, 4> fill{0, 0, 0, 255};
  // Picture: its pixels, RGBA rows from the top (the matrix gives its size).
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::shared_ptr<const std::vector<std::uint8_t>> rgba;
};

struct PageContentEdits {
  std::vector<LoggedObject> objects;              // the page as its content draws it
  std::vector<AddedObject> added;                 // numbered on from the last of `objects`
  std::map<std::uint32_t, LoggedChange> changes;  // by object index
};

}  // namespace tavorin::pdf
