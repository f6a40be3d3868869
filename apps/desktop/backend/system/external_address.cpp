/*
 * Decides whether an address may leave for another program. It trims white space, refuses control
 * characters, and requires one of three schemes with something after it. For mailto addresses it
 * also decodes percent escapes repeatedly, then searches the query for an attach parameter.
 */
#include "system/external_address.h"

#include <algorithm>
#include <array>

#include "text/code_points.h"
#include "text/percent_escape.h"
#include "text/unicode.h"

namespace tavorin::backend {

namespace {

// Kept lowercase, because the prefix check lowers only the text's letters.
constexpr std::array<std::string_view, 3> kSchemes = {"http://", "https://", "mailto:"};

bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    // Only ASCII letters are lowered; other bytes must match exactly.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool holds_control_characters(std::string_view address) {
  return std::any_of(address.begin(), address.end(),
                     [](char c) { return text::is_control_char(static_cast<unsigned char>(c)); });
}

// `text` with its percent escapes decoded, again while that changes it (a
// few rounds), so an escape hidden in an escape counts as what it becomes.
std::string fully_decoded(std::string_view text) {
  std::string current(text);
  // Four rounds at most: "x%2526attachment%253D" becomes "x%26attachment%3D", then
  // "x&attachment=", and the third round changes nothing and stops.
  for (int round = 0; round < 4; ++round) {
    std::string decoded;
    for (std::size_t i = 0; i < current.size(); ++i) {
      if (const auto byte = text::percent_escape_at(current, i)) {
        decoded += *byte;
        // Skips the two hex digits the escape consumed.
        i += 2;
      } else {
        decoded += current[i];
      }
    }
    if (decoded == current) break;
    current = std::move(decoded);
  }
  return current;
}

// Whether a mail address asks the mail program to attach a file: a link in
// a document could send a local file away that way.
bool mail_address_attaches_files(std::string_view address) {
  if (!starts_with_ignoring_ascii_case(address, "mailto:")) return false;
  // Seven is the length of "mailto:"; decoding before searching for "?" means an escaped "%3F"
  // also opens the query.
  const std::string decoded = fully_decoded(address.substr(7));
  const auto query = decoded.find('?');
  if (query == std::string::npos) return false;
  std::string_view rest = std::string_view(decoded).substr(query + 1);
  while (true) {
    // "?", "&" and ";" each separate parameters, so "body=x;Attach=..." yields a separate name.
    const auto end = rest.find_first_of("?&;");
    // The name ends at "=" or at the next separator, whichever comes first, so a bare "attach"
    // with no value still counts.
    std::string_view name = rest.substr(0, std::min(end, rest.find('=')));
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
    // Exactly "attach" or "attachment", any case: "attached" and "attachments" fail the length
    // test and pass through.
    if (name.size() >= 6 && starts_with_ignoring_ascii_case(name, "attach") &&
        (name.size() == 6 ||
         (name.size() == 10 && starts_with_ignoring_ascii_case(name.substr(6), "ment")))) {
      return true;
    }
    if (end == std::string_view::npos) return false;
    rest.remove_prefix(end + 1);
  }
}

}  // namespace

std::optional<std::string> openable_external_address(std::string_view address) {
  const std::string_view trimmed = text::trim_white_space(address);
  // Checked on the trimmed text, so trailing line breaks are trimmed away and only inner ones
  // refuse the address.
  if (holds_control_characters(trimmed)) return std::nullopt;
  const bool scheme_and_more = std::any_of(kSchemes.begin(), kSchemes.end(), [&](std::string_view scheme) {
    return trimmed.size() > scheme.size() && starts_with_ignoring_ascii_case(trimmed, scheme);
  });
  if (!scheme_and_more || mail_address_attaches_files(trimmed)) return std::nullopt;
  return std::string(trimmed);
}

}  // namespace tavorin::backend
