// A page laid out the way online word processors export documents: the
// page flipped to a top-left origin, every word its own text run, rules
// and table lines as paths, a picture, and a few text runs set in a Type3
// font whose glyphs have no ink (the engine's content writer leaves such
// text out when it writes the page anew).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavorin::testing {

struct WordProcessorPage {
  std::string pdf;
  std::vector<std::uint32_t> words;       // object index of each word, in reading order
  std::vector<std::uint32_t> empty_runs;  // object indices of the inkless Type3 runs
  std::vector<std::uint32_t> paths;       // object indices of the band and the rules
  std::uint32_t image = 0;                // object index of the picture
  std::uint32_t object_count = 0;         // every object of the page
};

// One 612 x 792 page of `lines` lines of 19 words each (8 pt Helvetica,
// black), a grey band across the top, a rule under every third line, four
// runs in the inkless Type3 font, and a 64 x 48 picture drawn 120 x 90 pt
// near the lower right corner.
WordProcessorPage word_processor_page(int lines = 55);

}  // namespace tavorin::testing
