/*
 * Turns URLs into local paths. scheme_end finds the scheme's colon, and url_to_path_bytes drops
 * the query and fragment, checks that any authority names this machine, then rebuilds the path
 * segment by segment, decoding escapes within each one. url_to_path repairs bytes that are not
 * UTF-8, and paths_from_uri_list applies it to the file lines of a dropped list.
 */
#include "startup/file_url.h"

#include "text/percent_escape.h"
#include "text/utf8.h"

namespace tavorin::backend {

namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ), followed by ":".
std::optional<std::size_t> scheme_end(std::string_view url) {
  // A scheme must begin with a letter, so "/plain/path.pdf" fails here.
  if (url.empty() || !is_alpha(url[0])) return std::nullopt;
  for (std::size_t i = 1; i < url.size(); ++i) {
    const char c = url[i];
    if (c == ':') return i;
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  // Reached when every character fits a scheme but no colon follows, as in "abc".
  return std::nullopt;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    // Only ASCII letters are folded; all other bytes must match exactly.
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The host of an authority: after any user information, without the port.
std::string_view host_of(std::string_view authority) {
  // The last '@' ends the user information: "user@localhost:21" leaves "localhost:21", and the
  // port cut below leaves "localhost".
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  // The brackets and any port stay, so "[::1]" never equals "localhost" and is rejected.
  if (!authority.empty() && authority[0] == '[') return authority;  // an IPv6 address, kept whole
  if (const auto colon = authority.find(':'); colon != std::string_view::npos)
    authority = authority.substr(0, colon);
  return authority;
}

void append_decoded(std::string& out, std::string_view segment) {
  for (std::size_t i = 0; i < segment.size(); ++i) {
    // When a valid escape starts at i, its byte is appended and its two hex digits are skipped;
    // "%25" gives '%', while "%zz" or a trailing "%4" is copied as written.
    if (const auto byte = text::percent_escape_at(segment, i)) {
      out += *byte;
      i += 2;
    } else {
      out += segment[i];
    }
  }
}

}  // namespace

std::optional<std::string> url_to_path(std::string_view url) {
  auto bytes = url_to_path_bytes(url);
  if (!bytes) return std::nullopt;
  return text::utf8_lossy(*bytes);
}

std::optional<std::string> url_to_path_bytes(std::string_view url) {
  const auto colon = scheme_end(url);
  if (!colon) return std::nullopt;
  std::string_view rest = url.substr(*colon + 1);
  // Query and fragment are not part of the path.
  rest = rest.substr(0, rest.find_first_of("?#"));

  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const auto path_start = rest.find('/');
    const std::string_view authority = rest.substr(0, path_start);
    const std::string_view host = host_of(authority);
    if (!host.empty() && !equals_ignoring_case(host, "localhost")) return std::nullopt;
    if (path_start == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(path_start);
  }
  if (!rest.starts_with('/')) return std::nullopt;

  std::string bytes;
  std::size_t start = 1;
  // Splitting before decoding keeps "%2F" inside its segment, and empty segments survive, so
  // "/a//b/" stays "/a//b/".
  while (true) {
    const auto end = rest.find('/', start);
    bytes += '/';
    append_decoded(bytes,
                   rest.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  // A drive letter as the last segment ("/C:") keeps its root.
  if (bytes.size() >= 3 && is_alpha(bytes[bytes.size() - 2]) &&
      (bytes.back() == ':' || bytes.back() == '|')) {
    bytes += '/';
  }
  return bytes;
}

}  // namespace tavorin::backend

namespace tavorin::backend {

std::vector<std::string> paths_from_uri_list(std::string_view uri_list) {
  std::vector<std::string> paths;
  while (!uri_list.empty()) {
    const auto end = uri_list.find('\n');
    std::string_view line = uri_list.substr(0, end);
    uri_list = end == std::string_view::npos ? std::string_view() : uri_list.substr(end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    // Only these two spellings of the scheme pass; "https:" lines and other spellings are skipped
    // before conversion.
    if (!line.starts_with("file:") && !line.starts_with("FILE:")) continue;
    if (auto path = url_to_path(line)) paths.push_back(std::move(*path));
  }
  return paths;
}

}  // namespace tavorin::backend
