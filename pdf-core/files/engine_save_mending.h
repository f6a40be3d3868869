// The engine's saved file with what its writer loses put back. The engine
// holds every real number as a 32-bit float and writes it with more digits
// than it needs (a MediaBox's 3.84 comes out 3.8399999, a Type3 font's
// 0.001 as .00100000005, which moves its text in other readers), and puts
// the annotations it creates into a page's /Annots as direct dictionaries,
// where PDF asks for indirect objects.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin::pdf {

// `bytes` (a file the engine wrote, a classic cross-reference table, maybe
// with updates of ours appended) written anew with a classic table, the
// objects keeping their numbers: every real number that is a 32-bit float
// printed long in its shortest text, every annotation an indirect object (not in an encrypted file, whose
// strings are encrypted with the number of the object holding them). Nothing when the file cannot be read so
// (it is then kept as it is).
std::optional<std::vector<std::uint8_t>> mended_engine_save(std::span<const std::uint8_t> bytes);

// The quick way, where it does: every real number that is a 32-bit float
// printed long shortened in place, padded with spaces, no offset moving.
// False, the bytes still sound, when the file needs writing anew
// (mended_engine_save): an annotation is a direct dictionary, or a stream's
// length is not written directly.
bool mend_engine_save_in_place(std::vector<std::uint8_t>& bytes);

// The text of one value as the engine wrote it with its numbers shortened as
// above; names, strings, comments and the rest unchanged.
std::string mended_value_text(std::string_view text);

}  // namespace tavorin::pdf
