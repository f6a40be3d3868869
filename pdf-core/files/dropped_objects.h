// Objects taken out of a file written in one piece (the engine's save: a
// header, the objects one after another, one classic cross-reference table
// and its trailer): their bytes leave the file, their entries become free
// and every other object keeps its number, found at its new place.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

namespace tavorin::pdf {

// Takes the objects `numbers` out of `bytes`. A file laid out otherwise (an
// update appended, a cross-reference stream, an entry this reader cannot
// follow) is left as it is: false then. Numbers the file does not use are
// passed over.
bool drop_objects(std::vector<std::uint8_t>& bytes, const std::set<std::uint32_t>& numbers);

}  // namespace tavorin::pdf
