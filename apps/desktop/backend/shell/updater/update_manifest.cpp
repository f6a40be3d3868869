/*
 * Reads the release manifest JSON into an UpdateOffer for one platform, decides which version
 * strings are plain release versions, orders two versions, and fills endpoint address patterns.
 * read_update_manifest checks the manifest in a fixed order: JSON object, version present, version
 * plain, platform entry, https address, signature present. It answers the first failure as text.
 * compare_versions relies on version_parts, which keeps only the numeric dot parts before any "-";
 * is_plain_version is a separate gate with no shared state.
 */
#include "updater/update_manifest.h"

#include <fmt/format.h>

#include <charconv>
#include <vector>

#include "json/json_reader.h"

namespace tavorin::shell {

namespace {

using json::JsonKind;
using json::JsonValue;

// Answers an empty string when the key is missing or its value is not a JSON string, so callers
// test for emptiness rather than presence.
std::string text_member(const JsonValue& object, std::string_view key) {
  const JsonValue* value = object.find(key);
  return value && value->kind() == JsonKind::String ? value->as_string() : std::string();
}

// Only the part before the first "-" is split. A part that is empty or not wholly digits becomes
// 0, so "1.x.3" gives {1, 0, 3} and an empty version gives {0}.
std::vector<long long> version_parts(std::string_view version) {
  version = version.substr(0, version.find('-'));
  std::vector<long long> parts;
  while (true) {
    const std::size_t dot = version.find('.');
    const std::string_view part = version.substr(0, dot);
    long long value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    parts.push_back(error == std::errc() && end == part.data() + part.size() && !part.empty() ? value : 0);
    if (dot == std::string_view::npos) break;
    version.remove_prefix(dot + 1);
  }
  return parts;
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // The next search starts after the inserted text, so a replacement that itself contains the
  // placeholder is not expanded again.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

std::expected<UpdateOffer, std::string> read_update_manifest(std::string_view json_text,
                                                             std::string_view platform) {
  auto parsed = json::read_json(json_text);
  if (!parsed || parsed->kind() != JsonKind::Object)
    return std::unexpected("the release manifest is not valid JSON");
  UpdateOffer offer;
  offer.version = text_member(*parsed, "version");
  if (offer.version.empty()) return std::unexpected("the release manifest names no version");
  // This is checked before the platform entry, so a bad version is reported even when the platform
  // is missing too.
  if (!is_plain_version(offer.version))
    return std::unexpected("the release manifest's version is not a plain version number");
  const JsonValue* platforms = parsed->find("platforms");
  const JsonValue* entry =
      platforms && platforms->kind() == JsonKind::Object ? platforms->find(platform) : nullptr;
  if (!entry || entry->kind() != JsonKind::Object) {
    return std::unexpected(fmt::format("the release manifest has no archive for {}", platform));
  }
  offer.url = text_member(*entry, "url");
  offer.signature = text_member(*entry, "signature");
  if (!offer.url.starts_with("https://")) {
    return std::unexpected("the release manifest's archive address is not an https address");
  }
  if (offer.signature.empty()) return std::unexpected("the release manifest's archive has no signature");
  return offer;
}

bool is_plain_version(std::string_view version) {
  if (version.empty() || version.size() > 40) return false;
  const std::size_t dash = version.find('-');
  const std::string_view numbers = version.substr(0, dash);
  // `parts` counts dots in the numbers part, and each dot needs a digit before it, so "1..2" and
  // ".1" fail. The check after the loop refuses a trailing dot ("1.") and more than three dots.
  int parts = 0;
  bool digit_before = false;
  for (const char c : numbers) {
    if (c >= '0' && c <= '9') {
      digit_before = true;
    } else if (c == '.' && digit_before) {
      digit_before = false;
      ++parts;
    } else {
      return false;
    }
  }
  if (!digit_before || parts > 3) return false;
  if (dash == std::string_view::npos) return true;
  // The tag after "-" follows the same rule with letters and digits: "0.2.0-beta.1" passes, while
  // "1.0-" and "1.0-a..b" fail.
  const std::string_view tag = version.substr(dash + 1);
  bool word_before = false;
  for (const char c : tag) {
    const bool word = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (word) {
      word_before = true;
    } else if (c == '.' && word_before) {
      word_before = false;
    } else {
      return false;
    }
  }
  return word_before;
}

// For example, "0.1.51" against "0.1.6" compares 51 with 6 and answers 1. "1.0" against "1.0.0"
// answers 0, because missing parts count as 0.
int compare_versions(std::string_view a, std::string_view b) {
  const auto left = version_parts(a);
  const auto right = version_parts(b);
  for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
    const long long x = i < left.size() ? left[i] : 0;
    const long long y = i < right.size() ? right[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  // Only when all numbers are equal does a "-" decide: "0.2.0-beta.1" against "0.2.0" answers -1.
  // Two pre-releases with equal numbers answer 0 whatever their tags.
  const bool a_pre = a.find('-') != std::string_view::npos;
  const bool b_pre = b.find('-') != std::string_view::npos;
  if (a_pre == b_pre) return 0;
  return a_pre ? -1 : 1;
}

std::string endpoint_address(std::string_view pattern, std::string_view platform, std::string_view version) {
  std::string address(pattern);
  // Each placeholder is replaced wherever it appears; a pattern without them comes back unchanged.
  replace_all(address, "{{target}}", platform);
  replace_all(address, "{{current_version}}", version);
  return address;
}

}  // namespace tavorin::shell
