// libFuzzer entry for the edit-plan decoder (the "plan" argument of
// apply_plan) and the live-edit decoder: any bytes read as JSON and decoded.
// A decode answers a plan or an error text, never a crash or a hang.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "args/edit_plan_decoding.h"
#include "args/live_op_decoding.h"
#include "json/json_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto value = tavorin::json::read_json(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!value) return 0;
  auto plan = tavorin::args::decode_edit_plan(*value);
  if (!plan && plan.error().empty()) std::abort();
  auto op = tavorin::args::decode_live_op(*value);
  if (!op && op.error().empty()) std::abort();
  return 0;
}
