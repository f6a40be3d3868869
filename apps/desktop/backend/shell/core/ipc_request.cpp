/*
 * Parses the transport options from the query of an IPC request address: the query is split at "&"
 * into name=value pairs, and a repeated name, a bad number, or head and beside together reject the
 * whole address.
 */
#include "core/ipc_request.h"

#include <charconv>

namespace tavorin::shell {

namespace {

// Only plain decimal digits pass: from_chars refuses a sign as in "-1" and a value past 2^64-1,
// and the end check refuses trailing text as in "1x".
std::optional<std::uint64_t> whole_number(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<IpcRequestOptions> ipc_request_options(std::string_view uri) {
  IpcRequestOptions options;
  const std::size_t mark = uri.find('?');
  if (mark == std::string_view::npos) return options;
  std::string_view query = uri.substr(mark + 1);
  query = query.substr(0, query.find('#'));
  bool seen_handoff = false, seen_bytes = false;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const std::size_t eq = pair.find('=');
    const std::string_view name = pair.substr(0, eq);
    // A pair without "=" has an empty value.
    const std::string_view value = eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
    if (name == "handoff" || name == "bytes") {
      bool& seen = name == "handoff" ? seen_handoff : seen_bytes;
      if (seen) return std::nullopt;
      // Only the value "1" sets a flag; "0", "true" or none leave it false but still count as its
      // one occurrence.
      seen = true;
      (name == "handoff" ? options.handoff : options.framed_answers) = value == "1";
    } else if (name == "head" || name == "beside") {
      auto& slot = name == "head" ? options.head_size : options.beside_id;
      const auto number = whole_number(value);
      if (slot || !number) return std::nullopt;
      slot = number;
    }
  }
  if (options.head_size && options.beside_id) return std::nullopt;
  return options;
}

}  // namespace tavorin::shell
