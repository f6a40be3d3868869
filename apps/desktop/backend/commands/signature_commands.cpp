// The in-memory signature set: ink extracted from a photo or a rendered
// picture goes in by add_signature and is dropped by remove_signature.
#include "args/command_args.h"
#include "json/json_writer.h"
#include "protocol/command_table.h"
#include "signature/ink_extraction.h"

namespace tavorin::backend {
namespace {

// The extraction holds no lock; the set's mutex is taken to store the entry
// and kept while its pixels are copied into the answer.
Answer add_signature(AppState& state, std::uint32_t width, std::uint32_t height,
                     std::vector<std::uint8_t> rgba) {
  auto extracted = pdf::extract_signature(width, height, std::move(rgba));
  if (!extracted) return error_answer(extracted.error());
  auto signatures = state.signatures.lock();
  const std::uint32_t id = signatures->insert(std::move(*extracted));
  const pdf::ExtractedSignature& stored = *signatures->find(id);
  json::JsonWriter writer(96);
  writer.begin_object()
      .field("id", id)
      .field("width", stored.width)
      .field("height", stored.height)
      .field("inkCoverage", stored.ink_coverage)
      .key("rgba")
      .byte_slot(stored.rgba)
      .end_object();
  return json_answer(writer);
}

// True when the id was in the set; the entry's pixels are released after
// the mutex is let go.
Answer remove_signature(AppState& state, std::uint32_t id) {
  std::optional<pdf::ExtractedSignature> removed = state.signatures.lock()->take(id);
  return JsonAnswer{removed ? "true" : "false"};
}

const CommandRegistration kAddSignature{
    "add_signature",
    make_command(add_signature, arg::state, arg::u32("width"), arg::u32("height"), arg::bytes("rgba"))};

const CommandRegistration kRemoveSignature{"remove_signature",
                                           make_command(remove_signature, arg::state, arg::u32("id"))};

}  // namespace
}  // namespace tavorin::backend
