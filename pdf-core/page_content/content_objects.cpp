/*
 * Turns a page's tokens into the drawn objects the engine counts. `Reader` runs a
 * `ContentInterpreter` over the tokens, and in its visitor it maps each operator name to an
 * `Operator` kind and acts on it. Alongside the interpreter it keeps its own text matrix (only a b
 * c d, saved by q and restored by Q), a list of path points that only counts points, a stack of
 * marked-content sequences, and pen flags that are cleared each time a text object is made.
 * Objects are appended in content order, and `run` moves them out, so each Reader runs once.
 */
#include "page_content/content_objects.h"

#include <optional>
#include <string>
#include <unordered_map>

#include "files/pdf_syntax.h"
#include "page_content/content_interpreter.h"

namespace tavorin::pdf {

namespace {

using Kind = PdfValue::Kind;
using ObjectKind = ContentObject::Kind;

// A point of the path being built, as far as the engine's count of points goes.
struct PathPoint {
  // `move` marks a point that starts a subpath; `closed` marks a point a close reached.
  bool move = false;
  bool closed = false;
  double x = 0, y = 0;
};

// Several names share a kind: Td and TD are both MoveText, and f, F and f* are all Fill.
enum class Operator {
  Other,
  Save,
  Restore,
  Concat,
  BeginText,
  SetFont,
  HorizontalScale,
  Rise,
  TextMatrix,
  Leading,
  RenderMode,
  MoveText,
  NextLine,
  ShowText,
  ShowPositioned,
  NextLineShow,
  NextLineShowSpaced,
  MoveTo,
  LineTo,
  CurveTo,
  CurveToV,
  CurveToY,
  Rectangle,
  ClosePath,
  Fill,
  Stroke,
  CloseStroke,
  FillStroke,
  CloseFillStroke,
  EndPath,
  Clip,
  XObject,
  Shading,
  BeginMarked,
  BeginMarkedWithProperties,
  EndMarked
};

// Built on first use; the keys view string literals.
const std::unordered_map<std::string_view, Operator>& operators() {
  static const std::unordered_map<std::string_view, Operator> table = {
      {"q", Operator::Save},
      {"Q", Operator::Restore},
      {"cm", Operator::Concat},
      {"BT", Operator::BeginText},
      {"Tf", Operator::SetFont},
      {"Tz", Operator::HorizontalScale},
      {"Ts", Operator::Rise},
      {"Tm", Operator::TextMatrix},
      {"TL", Operator::Leading},
      {"Tr", Operator::RenderMode},
      {"Td", Operator::MoveText},
      {"TD", Operator::MoveText},
      {"T*", Operator::NextLine},
      {"Tj", Operator::ShowText},
      {"TJ", Operator::ShowPositioned},
      {"'", Operator::NextLineShow},
      {"\"", Operator::NextLineShowSpaced},
      {"m", Operator::MoveTo},
      {"l", Operator::LineTo},
      {"c", Operator::CurveTo},
      {"v", Operator::CurveToV},
      {"y", Operator::CurveToY},
      {"re", Operator::Rectangle},
      {"h", Operator::ClosePath},
      {"f", Operator::Fill},
      {"F", Operator::Fill},
      {"f*", Operator::Fill},
      {"S", Operator::Stroke},
      {"s", Operator::CloseStroke},
      {"B", Operator::FillStroke},
      {"B*", Operator::FillStroke},
      {"b", Operator::CloseFillStroke},
      {"b*", Operator::CloseFillStroke},
      {"n", Operator::EndPath},
      {"W", Operator::Clip},
      {"W*", Operator::Clip},
      {"Do", Operator::XObject},
      {"sh", Operator::Shading},
      {"BMC", Operator::BeginMarked},
      {"BDC", Operator::BeginMarkedWithProperties},
      {"EMC", Operator::EndMarked},
  };
  return table;
}

// Makes the engine's objects of the operators the interpreter reports.
class Reader {
 public:
  Reader(std::string_view content, const std::vector<ContentToken>& tokens, const ContentResources& resources,
         const Matrix& start)
      : content_(content), tokens_(tokens), resources_(resources), state_(tokens, start) {}

  std::vector<ContentObject> run() {
    // The visitor runs after the interpreter has applied the operator, so the state read here is
    // the state the operator draws with.
    state_.run([&](std::size_t i) {
      const ContentToken& token = tokens_[i];
      if (token.kind == ContentToken::Kind::InlineImage) {
        // An inline picture is its own first and last token and takes the matrix in force.
        add(ObjectKind::Image, i, i, state_.state().ctm);
      } else {
        const auto found = operators().find(token.value.text);
        // Unlisted operators become Other, which makes nothing.
        operate(found == operators().end() ? Operator::Other : found->second, i);
      }
    });
    return std::move(objects_);
  }

 private:
  const PdfValue* operand(std::size_t from_end) const { return state_.operand(from_end); }
  std::string name(std::size_t from_end) const {
    const PdfValue* value = operand(from_end);
    // An operand that is not a Name gives an empty string, which is still passed to the resource
    // lookups.
    return value && value->kind == Kind::Name ? decoded_pdf_name(value->text) : std::string();
  }
  std::size_t first_token(std::size_t op) const { return state_.first_token(op); }

  // `path_begin` defaults to `first`. Marked entries without properties are skipped. The returned
  // reference is valid only until the next `add`.
  ContentObject& add(ObjectKind kind, std::size_t first, std::size_t last, const Matrix& matrix) {
    ContentObject object;
    object.kind = kind;
    object.first_token = first;
    object.last_token = last;
    object.matrix = matrix;
    object.ctm = state_.state().ctm;
    object.path_begin = first;
    object.line_matrix = state_.line_matrix();
    for (const std::size_t marked : marked_) {
      if (marked != kNoProperties) object.marked_with.push_back(marked);
    }
    objects_.push_back(std::move(object));
    return objects_.back();
  }

  void add_text(std::size_t op) {
    const ContentGraphicsState& s = state_.state();
    // Horizontal scaling stretches only the text's x axis, so only a and b take it, and the
    // translation is dropped. With an identity text matrix and `110 Tz`, a becomes 1.1.
    const Matrix scaled{text_matrix_.a * s.horizontal_scale,
                        text_matrix_.b * s.horizontal_scale,
                        text_matrix_.c,
                        text_matrix_.d,
                        0,
                        0};
    Matrix matrix = scaled.then(s.ctm);
    // Only a b c d are compared, so e and f are cleared after composing with the matrix.
    matrix.e = matrix.f = 0;
    ContentObject& text = add(ObjectKind::Text, first_token(op), op, matrix);
    text.font_size = s.font_size;
    text.horizontal_scale = s.horizontal_scale;
    text.rise = s.rise;
    text.render_mode = s.render_mode;
    // A show continues the pen only when a text object was made before and no BT, Tm, Td, TD, T*,
    // Q or line-moving show came since.
    text.continues_pen = seen_text_ && !pen_reset_;
    text.pen_space_changed = pen_space_changed_;
    text.pen_shift_before = pen_shift_;
    seen_text_ = true;
    pen_reset_ = false;
    pen_space_changed_ = false;
    pen_shift_ = 0;
  }

  // The first token of a path construction operator, when it starts a path.
  void note_path_start(std::size_t op) {
    // The start stays at the first construction operator's first operand until a painting operator
    // ends the path.
    if (!building_path_) path_start_ = first_token(op);
    building_path_ = true;
  }

  void reset_pen() {
    pen_reset_ = true;
    pen_shift_ = 0;
  }

  bool non_empty_string(const PdfValue* value) const {
    if (!value || value->kind != Kind::String) return false;
    // The string is decoded from its raw bytes in the content; a string that fails to decode
    // counts as empty.
    const auto bytes = decoded_pdf_string(content_.substr(value->begin, value->end - value->begin));
    return bytes && !bytes->empty();
  }

  void show(std::size_t op) {
    // With no Tf seen or an empty string, nothing is made and the pen flags carry over to the next
    // object.
    if (state_.state().has_font && non_empty_string(operand(0))) add_text(op);
  }

  void show_positioned(std::size_t op) {
    const PdfValue* array = operand(0);
    if (!array || array->kind != Kind::Array) return;
    bool shows = false;
    double kerning = 0;
    for (const PdfValue& item : array->items) {
      if (item.kind == Kind::String) {
        shows = shows || non_empty_string(&item);
      } else {
        // Anything in the array that is not a string is summed as a kerning number.
        kerning += item.number().value_or(0);
      }
    }
    // With no font, a TJ that shows text makes nothing and also shifts nothing. With numbers only,
    // `[-500]` at font size 12 and scale 1 shifts the pen by +6.
    if (shows) {
      if (state_.state().has_font) add_text(op);
      return;
    }
    // Numbers only: the pen moves and nothing is made.
    pen_shift_ -= kerning * state_.state().font_size * state_.state().horizontal_scale / 1000;
  }

  void path_point(double x, double y, bool move) {
    // A second moveto to the same point, on an open subpath that holds only a moveto, adds
    // nothing.
    if (move && !path_.empty() && !path_.back().closed && path_.back().move && current_x_ == x &&
        current_y_ == y) {
      return;
    }
    current_x_ = x;
    current_y_ = y;
    if (move) {
      start_x_ = x;
      start_y_ = y;
      // A moveto after an open lone moveto replaces that point instead of adding a new one.
      if (!path_.empty() && path_.back().move && !path_.back().closed) {
        path_.back().x = x;
        path_.back().y = y;
        return;
      }
    } else if (path_.empty()) {
      return;
    }
    path_.push_back({move, false, x, y});
  }

  void path_point_closing(double x, double y) {
    current_x_ = x;
    current_y_ = y;
    if (path_.empty()) return;
    path_.push_back({false, true, x, y});
  }

  void close_path() {
    if (path_.empty()) return;
    // The close adds a point back at the subpath start unless the pen is already there; in that
    // case the last point is only marked closed.
    if (start_x_ != current_x_ || start_y_ != current_y_) {
      path_point_closing(start_x_, start_y_);
    } else {
      path_.back().closed = true;
    }
  }

  void paint(std::size_t op, bool draws) {
    std::vector<PathPoint> points;
    points.swap(path_);
    // A painting operator with no construction before it is its own path start.
    const std::size_t begin = building_path_ ? path_start_ : op;
    building_path_ = false;
    // The path is cleared even when nothing is made, for example with fewer than two points or
    // with `n`.
    if (points.size() < 2 || !draws) return;
    add(ObjectKind::Path, op, op, state_.state().ctm).path_begin = begin;
  }

  // The matrix, text state and line matrix are the interpreter's; here the
  // text matrix's a b c d, which the engine saves with q and restores with
  // Q, and the pen the text objects continue.
  void operate(Operator kind, std::size_t op) {
    switch (kind) {
      // This pushes in step with the interpreter's own q stack.
      case Operator::Save: saved_text_.push_back(text_matrix_); break;
      case Operator::Restore:
        if (!saved_text_.empty()) {
          text_matrix_ = saved_text_.back();
          saved_text_.pop_back();
        }
        // The pen's space may differ after Q, so the next show is flagged and does not continue
        // the pen.
        reset_pen();
        pen_space_changed_ = true;
        break;
      case Operator::Concat: pen_space_changed_ = true; break;
      case Operator::BeginText:
        text_matrix_ = Matrix::identity();
        reset_pen();
        break;
      case Operator::TextMatrix:
        // This copies the interpreter's text matrix, which Tm has already set.
        text_matrix_ = state_.text_matrix();
        reset_pen();
        break;
      case Operator::MoveText:
      // These moves only translate, which leaves a b c d unchanged, so only the pen is reset.
      case Operator::NextLine: reset_pen(); break;
      case Operator::SetFont:
      case Operator::HorizontalScale:
      case Operator::Rise:
      case Operator::Leading:
      // These change only the interpreter's state, which `add_text` reads when a show is made.
      case Operator::RenderMode: break;
      case Operator::ShowText: show(op); break;
      case Operator::ShowPositioned: show_positioned(op); break;
      case Operator::NextLineShow:
      case Operator::NextLineShowSpaced:
        // The pen is reset before the show, so a `'` or `"` never continues the previous pen.
        reset_pen();
        show(op);
        break;
      case Operator::MoveTo:
        note_path_start(op);
        path_point(state_.number(1), state_.number(0), true);
        break;
      case Operator::LineTo:
        note_path_start(op);
        path_point(state_.number(1), state_.number(0), false);
        break;
      case Operator::CurveTo:
      case Operator::CurveToV:
      case Operator::CurveToY:
        note_path_start(op);
        // Each curve counts three points, all at its last coordinate pair, so c, v and y add the
        // same count.
        for (int i = 0; i < 3; ++i) path_point(state_.number(1), state_.number(0), false);
        break;
      case Operator::Rectangle: {
        note_path_start(op);
        // `0 0 10 5 re` gives a move at (0, 0), then (10, 0), (10, 5) and (0, 5), then a closing
        // point at (0, 0): five points.
        const double x = state_.number(3), y = state_.number(2), w = state_.number(1), h = state_.number(0);
        path_point(x, y, true);
        path_point(x + w, y, false);
        path_point(x + w, y + h, false);
        path_point(x, y + h, false);
        path_point_closing(x, y);
        break;
      }
      case Operator::ClosePath:
        note_path_start(op);
        close_path();
        break;
      case Operator::Fill:
      case Operator::Stroke:
      case Operator::FillStroke: paint(op, true); break;
      case Operator::CloseStroke:
      case Operator::CloseFillStroke:
        close_path();
        paint(op, true);
        break;
      case Operator::EndPath: paint(op, false); break;
      case Operator::XObject: {
        // With no xobject callback the name is treated as found nowhere.
        const auto found = resources_.xobject ? resources_.xobject(name(0)) : ContentResources::XObject::None;
        if (found == ContentResources::XObject::Image)
          add(ObjectKind::Image, first_token(op), op, state_.state().ctm);
        if (found == ContentResources::XObject::Form)
          add(ObjectKind::Form, first_token(op), op, state_.state().ctm);
        break;
      }
      case Operator::Shading:
        if (resources_.has_shading && resources_.has_shading(name(0))) {
          add(ObjectKind::Shading, first_token(op), op, state_.state().ctm);
        }
        break;
      case Operator::BeginMarked: marked_.push_back(kNoProperties); break;
      case Operator::BeginMarkedWithProperties: {
        const PdfValue* properties = operand(0);
        // The dictionary is the last operand, the token before the operator.
        marked_.push_back(properties && properties->kind == Kind::Dictionary ? op - 1 : kNoProperties);
        break;
      }
      case Operator::EndMarked:
        // An EMC with no open sequence is ignored.
        if (!marked_.empty()) marked_.pop_back();
        break;
      case Operator::Clip:
      case Operator::Other: break;
    }
  }

  // The sentinel keeps a BMC, or a BDC without a dictionary, on the stack so that EMC pops match,
  // while `add` leaves it out of `marked_with`.
  static constexpr std::size_t kNoProperties = static_cast<std::size_t>(-1);

  std::string_view content_;
  const std::vector<ContentToken>& tokens_;
  const ContentResources& resources_;
  ContentInterpreter state_;
  // The pen's space follows this; Td, T* and moves along the line never change a b c d.
  Matrix text_matrix_;  // only a b c d matter
  std::vector<Matrix> saved_text_;
  std::vector<PathPoint> path_;
  bool building_path_ = false;
  std::size_t path_start_ = 0;
  // The subpath start and the current point, read by a close.
  double start_x_ = 0, start_y_ = 0, current_x_ = 0, current_y_ = 0;
  std::vector<std::size_t> marked_;
  bool seen_text_ = false;
  bool pen_reset_ = true;
  // Set by cm, q or Q since the last text object.
  bool pen_space_changed_ = false;
  double pen_shift_ = 0;
  std::vector<ContentObject> objects_;
};

}  // namespace

std::vector<ContentObject> content_objects(std::string_view content, const std::vector<ContentToken>& tokens,
                                           const ContentResources& resources, const Matrix& start) {
  // Each call uses a fresh Reader, since `run` moves its objects out.
  return Reader(content, tokens, resources, start).run();
}

}  // namespace tavorin::pdf
