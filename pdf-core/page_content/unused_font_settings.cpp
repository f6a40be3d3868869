/*
 * Cuts from a content stream each Tf setting whose font is never used to show a string. The
 * interpreter runs over the tokens; every Tf is noted, and every show that has glyphs marks the Tf
 * its current font came from as used. The content is then copied with each unused "/Name size Tf"
 * replaced by a space.
 */
#include "page_content/unused_font_settings.h"

#include <set>
#include <vector>

#include "page_content/content_interpreter.h"
#include "page_content/content_lexer.h"

namespace tavorin::pdf {

namespace {

// Whether the show operator at `at` shows at least one glyph's string.
bool shows_glyphs(const std::vector<ContentToken>& tokens, std::size_t at) {
  const std::string& op = tokens[at].value.text;
  if (op == "Tj" || op == "'" || op == "\"") return true;
  if (op != "TJ" || at == 0) return false;
  const PdfValue& array = tokens[at - 1].value;
  // Anything but an array operand right before TJ is counted as showing glyphs, so the font
  // setting is kept.
  if (tokens[at - 1].kind != ContentToken::Kind::Operand || array.kind != PdfValue::Kind::Array) return true;
  for (const PdfValue& item : array.items) {
    if (item.kind == PdfValue::Kind::String) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> without_unused_font_settings(std::string_view content) {
  const auto tokens = read_content_tokens(content);
  if (!tokens) return std::nullopt;
  std::vector<std::size_t> settings;  // the Tf tokens
  std::set<std::size_t> used;
  ContentInterpreter state(*tokens);
  state.run([&](std::size_t i) {
    const ContentToken& token = (*tokens)[i];
    if (token.kind != ContentToken::Kind::Operator) return;
    if (token.value.text == "Tf") {
      settings.push_back(i);
    } else if (state.state().has_font && shows_glyphs(*tokens, i)) {
      used.insert(state.state().font_token);
    }
  });
  std::string out;
  std::size_t at = 0;
  for (const std::size_t i : settings) {
    // A Tf among the first two tokens has no room for its name and size operands, so it stays.
    if (used.contains(i) || i < 2) continue;
    const ContentToken& name = (*tokens)[i - 2];
    const ContentToken& size = (*tokens)[i - 1];
    // Cut only when the two tokens before are operands, the first a name; a setting starting
    // before the text already copied is left alone.
    if (name.kind != ContentToken::Kind::Operand || name.value.kind != PdfValue::Kind::Name ||
        size.kind != ContentToken::Kind::Operand || name.value.begin < at)
      continue;
    out.append(content.substr(at, name.value.begin - at));
    // The space keeps the tokens on either side of the cut apart.
    out += ' ';
    at = (*tokens)[i].value.end;
  }
  out.append(content.substr(at));
  return out;
}

}  // namespace tavorin::pdf
