#include "page_content/edited_content.h"

#include "page_content/content_interpreter.h"
#include "page_content/glyph_cuts.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace tavorin::pdf {

namespace {

using ObjectKind = ContentObject::Kind;

std::string number_text(double value) {
  std::string text = fmt::format("{:.6f}", value);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text == "-0" ? "0" : text;
}

std::string matrix_text(const Matrix& m) {
  return fmt::format("{} {} {} {} {} {}", number_text(m.a), number_text(m.b), number_text(m.c),
                     number_text(m.d), number_text(m.e), number_text(m.f));
}

std::string colour_text(const std::array<double, 3>& c, const char* op) {
  return fmt::format("{} {} {} {} ", number_text(c[0]), number_text(c[1]), number_text(c[2]), op);
}

// The graphics-state operators that set the change's colours and width.
std::string paint_text(const ContentChange& change) {
  std::string out;
  if (change.state) out += "/" + *change.state + " gs ";
  if (change.fill) out += colour_text(*change.fill, "rg");
  if (change.stroke) out += colour_text(*change.stroke, "RG");
  if (change.stroke_width) out += number_text(*change.stroke_width) + " w ";
  return out;
}

struct Edit {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::string text;
};

class Rewriter {
 public:
  Rewriter(std::string_view content, const std::vector<ContentToken>& tokens,
           const std::vector<ContentObject>& objects, const std::vector<EngineObject>& engine,
           const std::map<std::size_t, ContentChange>& changes, const std::vector<TextShow>& shows)
      : content_(content), tokens_(tokens), objects_(objects), engine_(engine), changes_(changes) {
    for (const TextShow& show : shows) {
      if (show.known) shows_.emplace(show.op, &show);
    }
  }

  std::optional<std::string> run() {
    std::vector<Edit> edits;
    for (const auto& [index, change] : changes_) {
      if (index >= objects_.size() || index >= engine_.size()) return std::nullopt;
      auto edit =
          objects_[index].kind == ObjectKind::Text ? text_edit(index, change) : other_edit(index, change);
      if (!edit) return std::nullopt;
      edits.push_back(std::move(*edit));
    }
    auto grouped = group_edits();
    if (!grouped) return std::nullopt;
    edits.insert(edits.end(), grouped->begin(), grouped->end());
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.begin < b.begin; });
    std::string out;
    out.reserve(content_.size() + 64 * edits.size());
    std::size_t at = 0;
    for (const Edit& edit : edits) {
      if (edit.begin < at) return std::nullopt;  // overlapping edits are never guessed at
      out.append(content_.substr(at, edit.begin - at));
      // Kept apart from what surrounds it, as the operands and operators were.
      out += " " + edit.text + " ";
      at = edit.end;
    }
    out.append(content_.substr(at));
    return out;
  }

 private:
  std::string_view token_text(std::size_t i) const {
    return content_.substr(tokens_[i].value.begin, tokens_[i].value.end - tokens_[i].value.begin);
  }
  std::string_view range_text(std::size_t from, std::size_t to) const {
    return content_.substr(tokens_[from].value.begin, tokens_[to].value.end - tokens_[from].value.begin);
  }
  bool is_clip(std::size_t i) const {
    return tokens_[i].kind == ContentToken::Kind::Operator &&
           (tokens_[i].value.text == "W" || tokens_[i].value.text == "W*");
  }

  // The start of text `k` in the space its content is drawn in, its rise taken off.
  std::optional<Point> text_origin(std::size_t k) const {
    const auto back = objects_[k].ctm.inverse();
    if (!back) return std::nullopt;
    const Matrix& m = engine_[k].matrix;
    Point p = back->apply(m.e, m.f);
    const Matrix& line = objects_[k].line_matrix;
    p.x -= objects_[k].rise * line.c;
    p.y -= objects_[k].rise * line.d;
    return p;
  }

  // How far along its line the numbers before the first string of text
  // `k`'s TJ array move the pen (text space): the engine's place for the
  // text lies past them.
  double leading_shift(std::size_t k) const {
    const ContentObject& text = objects_[k];
    if (tokens_[text.last_token].value.text != "TJ" || text.last_token == 0) return 0;
    const PdfValue& array = tokens_[text.last_token - 1].value;
    if (array.kind != PdfValue::Kind::Array) return 0;
    double kerning = 0;
    for (const PdfValue& item : array.items) {
      if (item.kind == PdfValue::Kind::String) break;
      kerning += item.number().value_or(0);
    }
    return -kerning * text.font_size * text.horizontal_scale / 1000;
  }

  // The show of text `k` as it was, with Tj or TJ (a ' or " show's string
  // with Tj: its line move and spacing are made apart).
  std::string original_show(std::size_t k) const {
    const ContentObject& text = objects_[k];
    const std::string& op = tokens_[text.last_token].value.text;
    if (op == "Tj" || op == "TJ") return std::string(range_text(text.first_token, text.last_token));
    if (text.last_token > text.first_token) return std::string(token_text(text.last_token - 1)) + " Tj";
    return "";
  }

  // Where the text after text `k` continues the pen, the pen moved there
  // from the start of `k`'s line as the engine measures it (which draws it
  // there to the pixel); "" when nothing continues it there, nothing when
  // it cannot be measured so.
  std::optional<std::string> pen_to_next(std::size_t k) const {
    const ContentObject& text = objects_[k];
    std::size_t next = k + 1;
    while (next < objects_.size() && objects_[next].kind != ObjectKind::Text) ++next;
    if (next == objects_.size() || !objects_[next].continues_pen) return std::string();
    if (changes_.contains(next) && !changes_.at(next).removed) return std::string();  // placed on its own
    if (objects_[next].pen_space_changed) return std::nullopt;
    const auto target = text_origin(next);
    if (!target) return std::nullopt;
    const Matrix& line = text.line_matrix;
    const double det = line.determinant();
    if (!(std::fabs(det) > 1e-12)) return std::nullopt;
    const double dx = target->x - line.e, dy = target->y - line.f;
    const double tx = (dx * line.d - dy * line.c) / det;
    const double ty = (dy * line.a - dx * line.b) / det;
    if (std::fabs(ty) > 0.01 * std::max(1.0, std::fabs(text.font_size))) return std::nullopt;
    const double shift = tx - objects_[next].pen_shift_before - leading_shift(next);
    const double per_unit = text.font_size * text.horizontal_scale / 1000;
    if (std::fabs(shift) < 1e-6) return std::string();
    if (!(std::fabs(per_unit) > 1e-12)) return std::nullopt;
    return fmt::format(" [{}] TJ", number_text(-shift / per_unit));
  }

  // After text `k` was drawn on its own: the line matrix back as it was and
  // the pen where the text after it continues: a TJ of numbers moving the
  // pen as `k`'s glyphs did by its font's widths (as the format measures
  // them; the engine measures some glyphs a few hundredths of a point
  // apart); else measured by the engine; else the original show made once
  // more, invisibly.
  std::string restored_pen(std::size_t k) const {
    const ContentObject& text = objects_[k];
    std::string out = matrix_text(text.line_matrix) + " Tm";
    if (const auto found = shows_.find(text.last_token); found != shows_.end()) {
      const TextShow& show = *found->second;
      return out + " " + show_without_glyphs(show, std::vector<bool>(show.glyphs.size(), true));
    }
    if (auto measured = pen_to_next(k)) return out + *measured;
    const std::string show = original_show(k);
    if (show.empty()) return out;
    return fmt::format("{} 3 Tr {} {} Tr", out, show, text.render_mode);
  }

  std::optional<Edit> text_edit(std::size_t k, const ContentChange& change) const {
    const ContentObject& text = objects_[k];
    const std::string& op = tokens_[text.last_token].value.text;
    std::string prefix;
    if (op == "\"") {
      // Word then character spacing, read as the engine reads them: from the end.
      const std::size_t count = text.last_token - text.first_token;
      auto spacing = [&](std::size_t from_end) {
        return count > from_end ? std::string(token_text(text.last_token - 1 - from_end)) : std::string("0");
      };
      prefix = fmt::format("{} Tw {} Tc ", spacing(2), spacing(1));
    }
    const std::string restore = restored_pen(k);
    std::string drawn;
    if (!change.removed) {
      std::string show;
      if (change.text_codes) {
        show = show_string_text(*change.text_codes);
      } else {
        show = original_show(k);
      }
      const auto origin = text_origin(k);
      if (!origin) return std::nullopt;
      Matrix start = text.line_matrix;
      // The show below moves the pen past its leading numbers again.
      const double lead = change.text_codes ? 0 : leading_shift(k);
      start.e = origin->x - lead * start.a;
      start.f = origin->y - lead * start.b;
      std::string placed;
      if (change.transform) {
        const auto back = text.ctm.inverse();
        if (!back) return std::nullopt;
        placed = matrix_text(text.ctm.then(*change.transform).then(*back)) + " cm ";
      }
      drawn =
          fmt::format("ET q {}{}BT {} Tm {} ET Q BT ", placed, paint_text(change), matrix_text(start), show);
    }
    return Edit{tokens_[text.first_token].value.begin, tokens_[text.last_token].value.end,
                prefix + drawn + restore};
  }

  // The q of the outermost group (q … Q) that draws object `k` alone and
  // clips it before it (a picture cropped by a frame of its own): moved or
  // resized, the object takes that clip along. Nothing when there is none.
  std::optional<std::size_t> own_clip_group(std::size_t k) const {
    if (k >= objects_.size()) return std::nullopt;
    const ContentObject& object = objects_[k];
    const std::size_t begin = object.kind == ObjectKind::Path ? object.path_begin : object.first_token;
    // Where the objects before and after `k` are drawn.
    const std::size_t before = k > 0 ? objects_[k - 1].last_token : 0;
    const std::size_t after = k + 1 < objects_.size()
                                  ? (objects_[k + 1].kind == ObjectKind::Path ? objects_[k + 1].path_begin
                                                                              : objects_[k + 1].first_token)
                                  : tokens_.size();
    std::vector<std::size_t> open;  // the groups open at `begin`
    for (std::size_t i = 0; i < begin; ++i) {
      if (tokens_[i].kind != ContentToken::Kind::Operator) continue;
      if (tokens_[i].value.text == "q") open.push_back(i);
      if (tokens_[i].value.text == "Q" && !open.empty()) open.pop_back();
    }
    std::optional<std::size_t> found;
    std::size_t depth = 0;  // of the groups below the one looked at, the ones closed since
    std::size_t looked = open.size();
    for (std::size_t i = object.last_token + 1; i < tokens_.size() && looked > 0; ++i) {
      if (tokens_[i].kind != ContentToken::Kind::Operator) continue;
      if (tokens_[i].value.text == "q") ++depth;
      if (tokens_[i].value.text != "Q") continue;
      if (depth > 0) {
        --depth;
        continue;
      }
      // The group opened at open[looked - 1] closes here.
      const std::size_t q = open[--looked];
      if ((k > 0 && before > q) || i >= after) break;
      found = q;
    }
    if (!found) return std::nullopt;
    for (std::size_t i = *found; i < begin; ++i) {
      if (is_clip(i)) return found;
    }
    return std::nullopt;
  }

  // The transformation matrix in force just before token `at`.
  std::optional<Matrix> ctm_before(std::size_t at) const {
    ContentInterpreter state(tokens_);
    bool read = true;  // every cm of six numbers
    state.run(
        [&](std::size_t i) {
          if (tokens_[i].kind != ContentToken::Kind::Operator || tokens_[i].value.text != "cm") return;
          for (std::size_t j = 0; j < 6; ++j) {
            const PdfValue* value = state.operand(j);
            read = read && value && value->number();
          }
        },
        at);
    if (!read) return std::nullopt;
    return state.state().ctm;
  }

  // The transform of the objects moved with their clip, written right after
  // the q of their group.
  std::optional<std::vector<Edit>> group_edits() const {
    std::vector<Edit> edits;
    for (const auto& [index, change] : changes_) {
      if (change.removed || !change.transform || index >= objects_.size() ||
          objects_[index].kind == ObjectKind::Text)
        continue;
      const auto group = own_clip_group(index);
      if (!group) continue;
      const auto ctm = ctm_before(*group);
      const auto back = ctm ? ctm->inverse() : std::nullopt;
      if (!back) return std::nullopt;
      const std::size_t at = tokens_[*group].value.end;
      edits.push_back(Edit{at, at, matrix_text(ctm->then(*change.transform).then(*back)) + " cm"});
    }
    return edits;
  }

  std::optional<Edit> other_edit(std::size_t k, const ContentChange& change) const {
    const ContentObject& object = objects_[k];
    const std::size_t begin = object.kind == ObjectKind::Path ? object.path_begin : object.first_token;
    const std::size_t end = object.last_token;
    if (change.removed) {
      // A path is built and ended without being painted (a clip it sets still holds).
      if (object.kind == ObjectKind::Path) {
        return Edit{tokens_[end].value.begin, tokens_[end].value.end, "n"};
      }
      return Edit{tokens_[object.first_token].value.begin, tokens_[end].value.end, ""};
    }
    std::string head = "q ";
    if (change.transform && !own_clip_group(k)) {
      const auto back = object.ctm.inverse();
      if (!back) return std::nullopt;
      head += matrix_text(object.ctm.then(*change.transform).then(*back)) + " cm ";
    }
    head += paint_text(change);
    bool clips = false;
    for (std::size_t i = begin; i < end; ++i) clips = clips || is_clip(i);
    if (!clips)
      return Edit{tokens_[begin].value.begin, tokens_[end].value.end,
                  head + std::string(range_text(begin, end)) + " Q"};
    // A clip set with the path must outlive the drawing: the path is drawn
    // changed without it, then built once more to clip, unpainted.
    std::string drawn = head, clip;
    for (std::size_t i = begin; i < end; ++i) {
      if (!is_clip(i)) drawn += std::string(token_text(i)) + " ";
      clip += std::string(token_text(i)) + " ";
    }
    drawn += std::string(token_text(end)) + " Q ";
    return Edit{tokens_[begin].value.begin, tokens_[end].value.end, drawn + clip + "n"};
  }

  std::string_view content_;
  const std::vector<ContentToken>& tokens_;
  const std::vector<ContentObject>& objects_;
  const std::vector<EngineObject>& engine_;
  const std::map<std::size_t, ContentChange>& changes_;
  std::map<std::size_t, const TextShow*> shows_;  // followed shows by operator token
};

}  // namespace

std::string show_string_text(std::string_view codes) {
  std::string out = "<";
  for (const char c : codes) out += fmt::format("{:02X}", static_cast<unsigned char>(c));
  return out + "> Tj";
}

std::optional<std::string> edited_content(std::string_view content, const std::vector<ContentToken>& tokens,
                                          const std::vector<ContentObject>& objects,
                                          const std::vector<EngineObject>& engine,
                                          const std::map<std::size_t, ContentChange>& changes,
                                          const std::vector<TextShow>& shows) {
  return Rewriter(content, tokens, objects, engine, changes, shows).run();
}

}  // namespace tavorin::pdf
