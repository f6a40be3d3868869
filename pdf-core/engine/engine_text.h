// Reading the strings the engine hands out through "ask the length, then
// fill a buffer" calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "text/code_points.h"

namespace tavorin::pdf {

// Calls `fill(buffer, byte_length)` first with a null buffer for the length
// in bytes, then with a buffer of that length. Answers the bytes the engine
// wrote (at most the length first answered).
template <typename Fill>
std::vector<std::uint8_t> read_engine_bytes(Fill&& fill) {
  const unsigned long length = fill(nullptr, 0ul);
  if (length == 0) return {};
  std::vector<std::uint8_t> bytes(length);
  const unsigned long written = fill(static_cast<void*>(bytes.data()), length);
  if (written < length) bytes.resize(written);
  return bytes;
}

// A UTF-16LE text read with `read_engine_bytes`, as UTF-8 without trailing
// NUL characters. Nothing when the engine gives no bytes, when the bytes are
// not valid UTF-16, or when nothing is left after the NULs are stripped.
template <typename Fill>
std::optional<std::string> read_engine_utf16(Fill&& fill) {
  const std::vector<std::uint8_t> bytes = read_engine_bytes(fill);
  if (bytes.empty() || bytes.size() % 2 != 0) return std::nullopt;
  auto text = text::decode_utf16_strict(bytes, text::ByteOrder::LittleEndian);
  if (!text) return std::nullopt;
  while (!text->empty() && text->back() == '\0') text->pop_back();
  if (text->empty()) return std::nullopt;
  return text;
}

}  // namespace tavorin::pdf
