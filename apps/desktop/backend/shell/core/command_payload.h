// The payload a command request's body makes: JSON text alone; JSON text
// with the byte region handed over beside the request; or, with a head
// size, the body's first bytes as JSON text and the rest as the region.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/ipc_request.h"
#include "protocol/invoke_handler.h"

namespace tavorin::shell {

// `body` and `beside` must outlive the payload. The head size must not be
// beyond the body (checked when the request came in).
backend::Payload command_payload(std::string_view body, const IpcRequestOptions& options,
                                 std::optional<std::span<const std::uint8_t>> beside);

}  // namespace tavorin::shell
