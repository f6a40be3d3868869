/*
 * Checks each way command_payload can split a request body: with bytes beside it, at a head size,
 * or not at all.
 */
#include "core/command_payload.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace tavorin::shell {
namespace {

std::string region_text(const backend::Payload& payload) {
  if (!payload.byte_region) return "<none>";
  return std::string(reinterpret_cast<const char*>(payload.byte_region->data()), payload.byte_region->size());
}

TEST(CommandPayload, TheBodyIsSplitAsTheRequestSays) {
  const std::string body = "{\"a\":1}XYZ";
  const std::array<std::uint8_t, 2> handed{'h', 'i'};
  // A head size of 7 splits the body into its JSON object and XYZ. The full size leaves an empty
  // region, and 0 leaves empty text with the whole body as the region.
  struct Case {
    IpcRequestOptions options;
    bool beside;
    std::string_view text;
    std::string region;
  } cases[] = {
      {{}, false, body, "<none>"},
      {{.head_size = 7}, false, "{\"a\":1}", "XYZ"},
      {{.head_size = body.size()}, false, body, ""},
      {{.head_size = 0}, false, "", body},
      {{.beside_id = 4}, true, body, "hi"},
  };
  for (const Case& c : cases) {
    const std::optional<std::span<const std::uint8_t>> beside =
        c.beside ? std::optional(std::span<const std::uint8_t>(handed)) : std::nullopt;
    const backend::Payload payload = command_payload(body, c.options, beside);
    EXPECT_EQ(payload.form, backend::Payload::Form::JsonText);
    EXPECT_EQ(payload.json_text, c.text);
    EXPECT_EQ(region_text(payload), c.region);
  }
}

}  // namespace
}  // namespace tavorin::shell
