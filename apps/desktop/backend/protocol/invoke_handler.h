// The single entry of every command request: selects the command by name,
// decodes its arguments and runs it, producing exactly one answer. Runs on
// the calling thread; commands run one at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "json/json_value.h"
#include "protocol/answer.h"
#include "protocol/invocation.h"

namespace tavorin::backend {

// The request's arguments as they arrived.
struct Payload {
  enum class Form { JsonText, Parsed, Bytes };
  Form form = Form::JsonText;
  std::string_view json_text;
  json::JsonValue* parsed = nullptr;  // may be consumed by the command
  // The byte region sent with JSON text, which its references name
  // (byte_references.h); none when the request sent JSON alone.
  std::optional<std::span<const std::uint8_t>> byte_region;

  static Payload text(std::string_view json) { return {Form::JsonText, json, nullptr, std::nullopt}; }
  static Payload text_with_bytes(std::string_view json, std::span<const std::uint8_t> region) {
    return {Form::JsonText, json, nullptr, region};
  }
  static Payload value(json::JsonValue& parsed) { return {Form::Parsed, {}, &parsed, std::nullopt}; }
  static Payload raw_bytes() { return {Form::Bytes, {}, nullptr, std::nullopt}; }
};

Answer invoke_handler(std::string_view command, const Payload& payload, CommandContext& context);

}  // namespace tavorin::backend
