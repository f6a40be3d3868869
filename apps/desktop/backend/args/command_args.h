// Argument kinds of the commands and the wrapper that decodes a command's
// arguments in order before its body runs. The first argument that cannot be
// decoded rejects the request with "invalid args `{key}` for command `{name}`:
// {reason}"; the body then does not run and no lock is taken.
//
//   make_command(body, arg::state, arg::u32("docId"), arg::string("path"))
//
// calls body(AppState&, std::uint32_t, std::string) and answers what it returns.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "args/structured_decoding.h"
#include "protocol/answer.h"
#include "protocol/command_fn.h"
#include "protocol/invocation.h"

namespace tavorin::backend {

// A decoding failure: the whole rejection text.
template <typename T>
using ArgResult = std::expected<T, std::string>;

namespace arg {

std::string invalid_args(const Invocation& call, std::string_view key, std::string_view reason);
std::string missing_key(const Invocation& call, std::string_view key);
std::string bytes_payload(const Invocation& call, std::string_view key);

// A required argument read by `decoder` (JsonRef -> Decoded<T>).
template <typename T, typename Decoder>
struct Required {
  using type = T;
  std::string_view key;
  Decoder decoder;

  ArgResult<T> operator()(const Invocation& call) const {
    if (call.bytes_payload()) return std::unexpected(bytes_payload(call, key));
    const json::JsonValue* value = call.find(key);
    if (!value) return std::unexpected(invalid_args(call, key, missing_key(call, key)));
    auto decoded = decoder(json::JsonRef(*value));
    if (!decoded) return std::unexpected(invalid_args(call, key, decoded.error()));
    return std::move(*decoded);
  }
};

// An optional argument: absent or null gives none.
template <typename T, typename Decoder>
struct Optional {
  using type = std::optional<T>;
  std::string_view key;
  Decoder decoder;

  ArgResult<std::optional<T>> operator()(const Invocation& call) const {
    if (call.bytes_payload()) return std::unexpected(bytes_payload(call, key));
    const json::JsonValue* value = call.find(key);
    if (!value || value->is_null()) return std::optional<T>();
    auto decoded = decoder(json::JsonRef(*value));
    if (!decoded) return std::unexpected(invalid_args(call, key, decoded.error()));
    return std::optional<T>(std::move(*decoded));
  }
};

template <typename T, typename Decoder>
Required<T, Decoder> required(std::string_view key, Decoder decoder) {
  return {key, decoder};
}
template <typename T, typename Decoder>
Optional<T, Decoder> optional(std::string_view key, Decoder decoder) {
  return {key, decoder};
}

inline auto u32(std::string_view key) { return required<std::uint32_t>(key, args::decode_u32); }
inline auto i32(std::string_view key) { return required<std::int32_t>(key, args::decode_i32); }
inline auto u64(std::string_view key) { return required<std::uint64_t>(key, args::decode_u64); }
inline auto f32(std::string_view key) { return required<float>(key, args::decode_f32); }
inline auto string(std::string_view key) { return required<std::string>(key, args::decode_string); }
// A byte array; a packed array is taken over, not copied.
struct Bytes {
  using type = std::vector<std::uint8_t>;
  std::string_view key;
  ArgResult<type> operator()(const Invocation& call) const;
};
inline Bytes bytes(std::string_view key) { return {key}; }
inline auto color(std::string_view key) {
  return required<std::array<std::uint8_t, 3>>(key, args::decode_color);
}
inline auto optional_u32(std::string_view key) { return optional<std::uint32_t>(key, args::decode_u32); }
inline auto optional_f32(std::string_view key) { return optional<float>(key, args::decode_f32); }
inline auto optional_bool(std::string_view key) { return optional<bool>(key, args::decode_bool); }
inline auto optional_string(std::string_view key) { return optional<std::string>(key, args::decode_string); }
// A structured argument decoded by `decoder` (JsonRef -> Decoded<T>).
template <typename T, typename Decoder>
auto record(std::string_view key, Decoder decoder) {
  return required<T>(key, decoder);
}

// Managed values, not read from the JSON object.
struct State {
  using type = std::reference_wrapper<AppState>;
  ArgResult<type> operator()(const Invocation& call) const;
};
struct Queue {
  using type = std::reference_wrapper<PendingFileQueue>;
  ArgResult<type> operator()(const Invocation& call) const;
};
struct App {
  using type = std::reference_wrapper<AppHandle>;
  ArgResult<type> operator()(const Invocation& call) const;
};
// The requester's memory for a raw answer (null when it lends none).
struct Lender {
  using type = RawAnswerLender*;
  ArgResult<type> operator()(const Invocation& call) const {
    return call.context ? call.context->lender : nullptr;
  }
};
inline constexpr State state{};
inline constexpr Queue queue{};
inline constexpr App app{};
inline constexpr Lender lender{};

}  // namespace arg

template <typename Body, typename... Decoders>
CommandFn make_command(Body body, Decoders... decoders) {
  return [body, decoders...](Invocation& call) -> Answer {
    std::tuple<std::optional<typename Decoders::type>...> values;
    std::optional<std::string> failure;
    const auto all = std::make_tuple(decoders...);
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (([&] {
         if (failure) return;
         auto decoded = std::get<I>(all)(call);
         if (!decoded) {
           failure = std::move(decoded.error());
         } else {
           std::get<I>(values).emplace(std::move(*decoded));
         }
       }()),
       ...);
    }
    (std::index_sequence_for<Decoders...>{});
    if (failure) return Rejection{std::move(*failure)};
    return std::apply([&](auto&... value) -> Answer { return body(std::move(*value)...); }, values);
  };
}

}  // namespace tavorin::backend
