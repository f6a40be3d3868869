// The objects the engine makes of a page's content, read from its tokens by
// the engine's own rules: which operators make an object (a text show with
// a font and something to show, a painted path of more than one point, a
// picture or form drawn by name, a shading, an inline picture), the
// matrices the engine reports for them, and what a rewriting needs to keep
// the rest in place (the tokens each object is drawn by, the pen of the
// text shows that continue one another, the marked-content properties
// around each object).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "geometry/matrix.h"
#include "page_content/content_lexer.h"

namespace tavorin::pdf {

struct ContentObject {
  // The engine's object types: text 1, path 2, image 3, shading 4, form 5.
  enum class Kind { Text = 1, Path = 2, Image = 3, Shading = 4, Form = 5 };
  Kind kind = Kind::Path;
  std::size_t first_token = 0;  // its operands (a path: its painting operator alone)
  std::size_t last_token = 0;   // its operator (an inline picture: its one token)
  // As the engine reports the object's matrix: the transformation matrix in
  // force; for text the horizontal scaling, the text matrix and that, of
  // which only a b c d are compared (e f is where the text starts).
  Matrix matrix{1, 0, 0, 1, 0, 0};
  // The transformation matrix in force where the object is drawn.
  Matrix ctm{1, 0, 0, 1, 0, 0};
  // A path: the first token of its construction (where a clip set with it
  // begins too); any other object: first_token.
  std::size_t path_begin = 0;

  // Text only.
  // The text line matrix in force at the show (after the line move of a
  // ' or " show), all six numbers.
  Matrix line_matrix{1, 0, 0, 1, 0, 0};
  double font_size = 0;
  double horizontal_scale = 1;  // Tz / 100
  double rise = 0;
  int render_mode = 0;  // Tr
  // Whether the show starts where the previous text object's pen stopped
  // (nothing between them set the pen anew), and whether something between
  // them changed the space the pen lives in (a cm, q or Q), which no pen
  // arithmetic follows.
  bool continues_pen = false;
  bool pen_space_changed = false;
  // Text-space x the pen moved since the previous text object by shows
  // that made no object (a TJ of numbers only).
  double pen_shift_before = 0;

  // The tokens of the marked-content sequences (BDC with a dictionary of
  // its own) the object lies in.
  std::vector<std::size_t> marked_with;
};

// What a page's resources hold, by the names the content uses (escapes read).
struct ContentResources {
  enum class XObject { None, Image, Form };
  std::function<XObject(std::string_view name)> xobject;
  std::function<bool(std::string_view name)> has_shading;
};

// `start`: the matrix the content is drawn in (a form's own /Matrix, as the
// engine reports the objects inside a form).
std::vector<ContentObject> content_objects(std::string_view content, const std::vector<ContentToken>& tokens,
                                           const ContentResources& resources,
                                           const Matrix& start = {1, 0, 0, 1, 0, 0});

}  // namespace tavorin::pdf
