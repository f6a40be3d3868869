/*
 * Lists the resource names a content uses, grouped by resource category, or gives nothing when the
 * content cannot be lexed. Each operator in the table records the last Name operand seen since the
 * previous operator under its category. For example, `/Im1 Do` adds Im1 under XObject, and `/OC
 * /MC0 BDC` adds MC0 under Properties. An inline picture adds the name of its colour space. Names
 * are stored with their escapes read.
 */
#include "page_content/content_resource_names.h"

#include <array>

#include "files/pdf_syntax.h"
#include "page_content/content_lexer.h"

namespace tavorin::pdf {

namespace {

using Kind = PdfValue::Kind;

// Operators whose last name operand is a resource, and the kind it is of.
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kNamingOperators{{
    {"Do", "XObject"},
    {"Tf", "Font"},
    {"gs", "ExtGState"},
    {"sh", "Shading"},
    {"cs", "ColorSpace"},
    {"CS", "ColorSpace"},
    {"scn", "Pattern"},
    {"SCN", "Pattern"},
    {"BDC", "Properties"},
    {"DP", "Properties"},
}};

}  // namespace

std::optional<std::map<std::string, std::set<std::string>, std::less<>>> used_resource_names(
    std::string_view content) {
  const auto tokens = read_content_tokens(content);
  if (!tokens) return std::nullopt;
  std::map<std::string, std::set<std::string>, std::less<>> used;
  const PdfValue* last_name = nullptr;  // since the previous operator
  for (const ContentToken& token : *tokens) {
    if (token.kind == ContentToken::Kind::Operand) {
      if (token.value.kind == Kind::Name) last_name = &token.value;
      continue;
    }
    if (token.kind == ContentToken::Kind::InlineImage) {
      // An inline picture may name a colour space of the resources.
      for (const auto& [key, value] : token.value.entries) {
        // The key is decoded before comparing, so an escaped CS still matches.
        const std::string decoded = decoded_pdf_name(key);
        if ((decoded == "CS" || decoded == "ColorSpace") && value.kind == Kind::Name)
          used["ColorSpace"].insert(decoded_pdf_name(value.text));
      }
      // Names before a BI do not carry past it to the next operator.
      last_name = nullptr;
      continue;
    }
    const std::string_view op = token.value.text;
    for (const auto& [name, kind] : kNamingOperators) {
      if (op == name && last_name) {
        used[std::string(kind)].insert(decoded_pdf_name(last_name->text));
        break;
      }
    }
    // This is cleared after every operator, naming or not, so a name never reaches a later
    // operator.
    last_name = nullptr;
  }
  return used;
}

}  // namespace tavorin::pdf
