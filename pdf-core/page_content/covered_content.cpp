#include "page_content/covered_content.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "files/pdf_syntax.h"
#include "page_content/glyph_cuts.h"
#include "text/pdf_number.h"

namespace tavorin::pdf {

namespace {

using ObjectKind = ContentObject::Kind;

bool close(double a, double b) {
  return std::fabs(a - b) <= 1e-3 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// Marked-content properties that carry text of their own, which readers
// take in place of the covered object's glyphs.
constexpr std::string_view kTextProperties[] = {"ActualText", "Alt", "E"};

struct Edit {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::string text;
};

std::string number_text(double value) {
  std::string text = fmt::format("{:.4f}", value);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text == "-0" ? "0" : text;
}

// The TJ that moves the pen as far as blanked text object `k` moved it, ""
// when nothing after it continues the pen, nothing when that cannot be said.
std::optional<std::string> pen_kept(const std::vector<ContentObject>& objects,
                                    const std::vector<EngineObject>& engine, std::size_t k) {
  std::size_t next = k + 1;
  while (next < objects.size() && objects[next].kind != ObjectKind::Text) ++next;
  if (next == objects.size() || !objects[next].continues_pen) return std::string();
  if (objects[next].pen_space_changed) return std::nullopt;
  const Matrix& m = engine[k].matrix;
  const double dx = engine[next].matrix.e - m.e;
  const double dy = engine[next].matrix.f - m.f;
  const double det = m.determinant();
  if (!(std::fabs(det) > 1e-12)) return std::nullopt;
  // dx dy = (u v) times the text object's matrix, whose x axis carries the horizontal scaling.
  const double u = (dx * m.d - dy * m.c) / det;
  const double v = (dy * m.a - dx * m.b) / det;
  const ContentObject& text = objects[k];
  const double rise_step = objects[next].rise - text.rise;
  if (std::fabs(v - rise_step) > 0.01 * std::max(1.0, std::fabs(text.font_size))) return std::nullopt;
  const double advance = u * text.horizontal_scale - objects[next].pen_shift_before;
  const double per_unit = text.font_size * text.horizontal_scale / 1000;
  if (std::fabs(advance) < 1e-6) return std::string();
  if (!(std::fabs(per_unit) > 1e-12)) return std::nullopt;
  return fmt::format("[{}] TJ", number_text(-advance / per_unit));
}

std::string token_text(std::string_view content, const ContentToken& token) {
  return std::string(content.substr(token.value.begin, token.value.end - token.value.begin));
}

// The replacement of a blanked show: its line move and spacings kept, its
// text gone.
std::optional<Edit> blanked(std::string_view content, const std::vector<ContentToken>& tokens,
                            const std::vector<ContentObject>& objects,
                            const std::vector<EngineObject>& engine, std::size_t k) {
  const ContentObject& text = objects[k];
  auto pen = pen_kept(objects, engine, k);
  if (!pen) return std::nullopt;
  const std::string& op = tokens[text.last_token].value.text;
  std::string replacement;
  if (op == "'") {
    replacement = "T*";
  } else if (op == "\"") {
    // Word then character spacing, read as the engine reads them: from the end.
    const std::size_t count = text.last_token - text.first_token;
    auto spacing = [&](std::size_t from_end) {
      return count > from_end ? token_text(content, tokens[text.last_token - 1 - from_end])
                              : std::string("0");
    };
    replacement = fmt::format("{} Tw {} Tc T*", spacing(2), spacing(1));
  }
  if (!pen->empty()) replacement += (replacement.empty() ? "" : " ") + *pen;
  return Edit{tokens[text.first_token].value.begin, tokens[text.last_token].value.end, replacement};
}

// What stands before a show's TJ so that it does what its own operator
// did besides showing: the line move of ' and ", and the spacing " sets.
std::string show_prefix(std::string_view content, const std::vector<ContentToken>& tokens,
                        const ContentObject& text) {
  const std::string& op = tokens[text.last_token].value.text;
  if (op == "'") return "T* ";
  if (op != "\"") return "";
  const std::size_t count = text.last_token - text.first_token;
  auto spacing = [&](std::size_t from_end) {
    return count > from_end ? token_text(content, tokens[text.last_token - 1 - from_end]) : std::string("0");
  };
  return fmt::format("{} Tw {} Tc T* ", spacing(2), spacing(1));
}

bool inside(const PdfRect& r, double x, double y) {
  return x >= r.left && x <= r.right && y >= r.bottom && y <= r.top;
}

// The show of text object `k` when its glyphs can be followed and it starts
// where the engine has it (which checks the text state read up to it).
const TextShow* followed_show(const std::vector<TextShow>& shows, const ContentObject& text,
                              const EngineObject& engine) {
  const auto found = std::lower_bound(shows.begin(), shows.end(), text.last_token,
                                      [](const TextShow& show, std::size_t op) { return show.op < op; });
  if (found == shows.end() || found->op != text.last_token || !found->known) return nullptr;
  const double tolerance = 0.05;
  if (std::fabs(found->start_x - engine.matrix.e) > tolerance ||
      std::fabs(found->start_y - engine.matrix.f) > tolerance) {
    return nullptr;
  }
  return &*found;
}

// A marked-content dictionary without the text properties.
std::string without_text_properties(std::string_view content, const PdfValue& dictionary) {
  std::string out = "<<";
  for (const auto& [key, value] : dictionary.entries) {
    if (std::find(std::begin(kTextProperties), std::end(kTextProperties), key) != std::end(kTextProperties)) {
      continue;
    }
    out += fmt::format("/{} {} ", key, content.substr(value.begin, value.end - value.begin));
  }
  if (out.back() == ' ') out.pop_back();
  return out + ">>";
}

}  // namespace

bool objects_match(const std::vector<ContentObject>& read, const std::vector<EngineObject>& engine) {
  if (read.size() != engine.size()) return false;
  for (std::size_t i = 0; i < read.size(); ++i) {
    const ContentObject& ours = read[i];
    const EngineObject& theirs = engine[i];
    if (static_cast<int>(ours.kind) != theirs.type) return false;
    const Matrix& m = ours.matrix;
    const Matrix& n = theirs.matrix;
    if (!close(m.a, n.a) || !close(m.b, n.b) || !close(m.c, n.c) || !close(m.d, n.d)) return false;
    // A text's e f is where it starts, which is not compared.
    if (ours.kind != ObjectKind::Text && (!close(m.e, n.e) || !close(m.f, n.f))) return false;
    if (ours.kind == ObjectKind::Text && !close(ours.font_size, theirs.font_size)) return false;
  }
  return true;
}

std::optional<std::string> covered_content(std::string_view content, const std::vector<ContentToken>& tokens,
                                           const std::vector<ContentObject>& objects,
                                           const std::vector<EngineObject>& engine,
                                           const std::vector<CoveredFate>& fates,
                                           const std::vector<TextShow>& shows,
                                           const std::vector<PdfRect>& covers, const NamedProperties& named,
                                           const ContentDrawing& drawing) {
  const Matrix& m = drawing.to_page;
  auto under_cover = [&](const ShownGlyph& glyph) {
    const Point p = m.apply(glyph.middle_x, glyph.middle_y);
    return std::any_of(covers.begin(), covers.end(), [&](const PdfRect& r) { return inside(r, p.x, p.y); });
  };
  std::vector<Edit> edits;
  std::set<std::size_t> scrubbed;  // marked-content dictionaries, by token
  // The named properties (their name operands' tokens) around each object.
  std::vector<std::vector<std::size_t>> named_around(objects.size());
  {
    std::vector<std::size_t> open;  // per sequence: its name operand, or none
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t next = 0;
    for (std::size_t i = 0; i < tokens.size() && next < objects.size(); ++i) {
      while (next < objects.size() && objects[next].first_token <= i) {
        for (const std::size_t t : open) {
          if (t != kNone) named_around[next].push_back(t);
        }
        ++next;
      }
      if (tokens[i].kind != ContentToken::Kind::Operator) continue;
      const std::string& op = tokens[i].value.text;
      if (op == "BMC") open.push_back(kNone);
      if (op == "BDC") {
        const bool by_name = i >= 2 && tokens[i - 1].value.kind == PdfValue::Kind::Name &&
                             tokens[i - 2].value.kind == PdfValue::Kind::Name &&
                             tokens[i - 2].value.text != "OC";
        open.push_back(by_name ? i - 1 : kNone);
      }
      if (op == "EMC" && !open.empty()) open.pop_back();
    }
  }
  std::set<std::size_t> renamed;  // named properties written inline, by token
  auto scrub = [&](std::size_t k) {
    scrubbed.insert(objects[k].marked_with.begin(), objects[k].marked_with.end());
    renamed.insert(named_around[k].begin(), named_around[k].end());
  };
  for (std::size_t k = 0; k < objects.size() && k < fates.size(); ++k) {
    const ContentObject& object = objects[k];
    // A text the plan deletes leaves whole, wherever the covers lie.
    if (object.kind == ObjectKind::Text && !covers.empty() && fates[k] != CoveredFate::Removed) {
      if (const TextShow* show = followed_show(shows, object, engine[k])) {
        std::vector<bool> cut(show->glyphs.size());
        bool any = false;
        for (std::size_t g = 0; g < cut.size(); ++g) {
          cut[g] = under_cover(show->glyphs[g]);
          any = any || cut[g];
        }
        if (!any) continue;
        scrub(k);
        edits.push_back({tokens[object.first_token].value.begin, tokens[object.last_token].value.end,
                         show_prefix(content, tokens, object) + show_without_glyphs(*show, cut)});
        continue;
      }
    }
    if (fates[k] == CoveredFate::Kept) {
      if (const auto name = drawing.renamed.find(k); name != drawing.renamed.end()) {
        const ContentToken& first = tokens[object.first_token];
        // An inline picture gives way to its copy drawn by name.
        const bool inline_picture = first.kind == ContentToken::Kind::InlineImage;
        edits.push_back(
            {first.value.begin, first.value.end, "/" + name->second + (inline_picture ? " Do" : "")});
      }
      continue;
    }
    scrub(k);
    if (object.kind == ObjectKind::Text) {
      auto edit = blanked(content, tokens, objects, engine, k);
      if (!edit) return std::nullopt;
      edits.push_back(std::move(*edit));
    } else if (object.kind == ObjectKind::Path) {
      // The path is built and ended without being painted (a clip it sets still holds).
      const PdfValue& paint = tokens[object.last_token].value;
      edits.push_back({paint.begin, paint.end, "n"});
    } else {
      edits.push_back({tokens[object.first_token].value.begin, tokens[object.last_token].value.end, ""});
    }
  }
  for (const std::size_t token : scrubbed) {
    const PdfValue& dictionary = tokens[token].value;
    edits.push_back({dictionary.begin, dictionary.end, without_text_properties(content, dictionary)});
  }
  for (const std::size_t token : renamed) {
    const PdfValue& name = tokens[token].value;
    const auto inline_text = named ? named(decoded_pdf_name(name.text)) : std::optional<std::string>("<<>>");
    if (inline_text) edits.push_back({name.begin, name.end, *inline_text});
  }
  std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.begin < b.begin; });
  std::string out;
  out.reserve(content.size());
  std::size_t at = 0;
  for (const Edit& edit : edits) {
    if (edit.begin < at) return std::nullopt;  // overlapping edits: not expected, never guessed at
    out.append(content.substr(at, edit.begin - at));
    // Kept apart from what surrounds it, as its operands and operator were.
    out += edit.text.empty() ? " " : " " + edit.text + " ";
    at = edit.end;
  }
  out.append(content.substr(at));
  return out;
}

}  // namespace tavorin::pdf
