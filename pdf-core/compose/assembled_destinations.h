// Where a destination of one source leads in the output: the output's copy
// of the page it named, if that page was taken.
#pragma once

#include <cstdint>
#include <map>

#include "compose/assembly_sources.h"

namespace tavorin::pdf {

class OutputDestinations {
 public:
  // The pages of source `id` (`source`) as the output first used them.
  OutputDestinations(std::uint32_t id, const SourceFile& source, const FirstUses& first_uses);

  // `dest` (explicit, named by a name or a string, or a dictionary with
  // /D) as an explicit destination of the output; null when its page was
  // not taken or it leads nowhere.
  QPDFObjectHandle operator()(QPDFObjectHandle dest) const;

 private:
  const SourceFile& source_;
  std::map<QPDFObjGen, QPDFObjectHandle> pages_;
};

}  // namespace tavorin::pdf
