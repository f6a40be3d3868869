// The sources an output is put together from, as read for the assembly.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <qpdf/QPDF.hh>

namespace tavorin::pdf {

struct SourceFile {
  QPDF* file = nullptr;
  const std::vector<QPDFObjectHandle>* pages = nullptr;  // every page, in order
};

// By document id.
using SourceFiles = std::map<std::uint32_t, SourceFile>;

// An output page by the source page it was first made from.
using FirstUses = std::map<std::pair<std::uint32_t, std::uint32_t>, QPDFObjectHandle>;

}  // namespace tavorin::pdf
