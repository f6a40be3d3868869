/*
 * Builds a backend payload from a request body, preferring bytes handed beside the request over
 * splitting the body at its head size.
 */
#include "core/command_payload.h"

namespace tavorin::shell {

backend::Payload command_payload(std::string_view body, const IpcRequestOptions& options,
                                 std::optional<std::span<const std::uint8_t>> beside) {
  // When both are given, the head size is ignored.
  if (beside) return backend::Payload::text_with_bytes(body, *beside);
  if (!options.head_size) return backend::Payload::text(body);
  const auto region = body.substr(*options.head_size);
  return backend::Payload::text_with_bytes(
      body.substr(0, *options.head_size),
      std::span(reinterpret_cast<const std::uint8_t*>(region.data()), region.size()));
}

}  // namespace tavorin::shell
