#include "forms/button_state_repair.h"

namespace tavorin::pdf {

std::vector<ByteRange> find_button_objects(std::span<const std::uint8_t>) { return {}; }
std::optional<StringEntry> find_string_entry(std::span<const std::uint8_t>, std::string_view) { return std::nullopt; }
void read_field_appearance_states(std::span<std::uint8_t>) {}
bool range_has_state_key(std::span<const std::uint8_t>) { return false; }

}  // namespace tavorin::pdf
