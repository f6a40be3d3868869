// Writing a whole byte span to a file descriptor.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <system_error>

namespace tavorin::pdf {

// Writes all of `bytes` to `fd`: interrupted writes are retried, at most
// 2^31 - 1 bytes per call, a write that writes nothing is an error.
std::expected<void, std::error_code> write_all_fd(int fd, std::span<const std::uint8_t> bytes);

}  // namespace tavorin::pdf
