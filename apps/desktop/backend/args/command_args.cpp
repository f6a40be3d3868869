/*
 * Builds the rejection texts for argument decoding and defines the argument kinds whose reading is
 * not inline in the header: the byte array and the three managed values. Every failure returns the
 * full text as the unexpected branch, so make_command can reject with it unchanged.
 */
#include "args/command_args.h"

#include <fmt/format.h>

namespace tavorin::backend::arg {

std::string invalid_args(const Invocation& call, std::string_view key, std::string_view reason) {
  return fmt::format("invalid args `{}` for command `{}`: {}", key, call.command, reason);
}

std::string missing_key(const Invocation& call, std::string_view key) {
  return fmt::format("command {} missing required key {}", call.command, key);
}

// The reason text repeats the command and key, so the finished message names both twice inside the
// invalid_args frame.
std::string bytes_payload(const Invocation& call, std::string_view key) {
  return invalid_args(
      call, key,
      fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload",
                  call.command, key));
}

ArgResult<Bytes::type> Bytes::operator()(const Invocation& call) const {
  if (call.bytes_payload()) return std::unexpected(bytes_payload(call, key));
  json::JsonValue* value = call.find(key);
  if (!value) return std::unexpected(invalid_args(call, key, missing_key(call, key)));
  if (value->is_packed_bytes()) return std::move(value->packed_bytes());
  auto decoded = args::decode_byte_array(json::JsonRef(*value));
  if (!decoded) return std::unexpected(invalid_args(call, key, decoded.error()));
  return std::move(*decoded);
}

namespace {
std::string not_managed(const Invocation& call, std::string_view key) {
  return fmt::format("state not managed for field `{}` on command `{}`", key, call.command);
}
}  // namespace

ArgResult<State::type> State::operator()(const Invocation& call) const {
  // A missing context and a context without this value give the same not-managed text. That text
  // names the field "state" rather than a JSON key.
  if (!call.context || !call.context->state) return std::unexpected(not_managed(call, "state"));
  return std::ref(*call.context->state);
}

ArgResult<Queue::type> Queue::operator()(const Invocation& call) const {
  if (!call.context || !call.context->queue) return std::unexpected(not_managed(call, "queue"));
  return std::ref(*call.context->queue);
}

ArgResult<App::type> App::operator()(const Invocation& call) const {
  if (!call.context || !call.context->app) return std::unexpected(not_managed(call, "app"));
  return std::ref(*call.context->app);
}

}  // namespace tavorin::backend::arg
