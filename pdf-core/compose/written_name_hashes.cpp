/*
 * Works around '#' in names with two passes on either side of a QPDF write. mark_name_hashes
 * rewrites each '#' after the slash, in every name key and name value, as three control bytes that
 * QPDF escapes as #01#02#03. escape_marked_hashes then turns each written mark in the output into
 * #23 and pads with spaces. The passes must run in that order, on output whose objects are written
 * unpacked.
 */
#include "compose/written_name_hashes.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "files/pdf_syntax.h"

namespace tavorin::pdf {

namespace {

// Bytes no name holds in practice, which QPDF writes as #01#02#03.
constexpr std::string_view kMark = "\x01\x02\x03";
constexpr std::string_view kWrittenMark = "#01#02#03";

// Called only on names has_hash accepted, so `name` holds at least its slash and one more byte.
// Each '#' grows the name by two bytes.
std::string marked(const std::string& name) {
  std::string out;
  out.reserve(name.size() + 4);
  out += name.front();  // the slash
  for (std::size_t i = 1; i < name.size(); ++i) {
    if (name[i] == '#') {
      out += kMark;
    } else {
      out += name[i];
    }
  }
  return out;
}

// A '#' in the first position, the slash's place, is not counted.
bool has_hash(const std::string& name) { return name.size() > 1 && name.find('#', 1) != std::string::npos; }

bool mark_in(QPDFObjectHandle value, int depth) {
  // Direct containers nested deeper than 64 levels are left unmarked.
  if (depth > 64) return false;
  bool any = false;
  if (value.isArray()) {
    const int count = value.getArrayNItems();
    for (int i = 0; i < count; ++i) {
      QPDFObjectHandle item = value.getArrayItem(i);
      // Indirect items are skipped here because mark_name_hashes visits every object itself, so no
      // object is marked twice.
      if (item.isIndirect()) continue;
      if (item.isName() && has_hash(item.getName())) {
        value.setArrayItem(i, QPDFObjectHandle::newName(marked(item.getName())));
        any = true;
      } else if (item.isArray() || item.isDictionary()) {
        any = mark_in(item, depth + 1) || any;
      }
    }
  } else if (value.isDictionary()) {
    for (const std::string& key : value.getKeys()) {
      QPDFObjectHandle item = value.getKey(key);
      const bool direct = !item.isIndirect();
      if (direct && item.isName() && has_hash(item.getName())) {
        item = QPDFObjectHandle::newName(marked(item.getName()));
        value.replaceKey(key, item);
        any = true;
      } else if (direct && (item.isArray() || item.isDictionary())) {
        any = mark_in(item, depth + 1) || any;
      }
      // The key is renamed after its value is handled, so the value moved under the marked key is
      // already marked.
      if (has_hash(key)) {
        value.removeKey(key);
        value.replaceKey(marked(key), item);
        any = true;
      }
    }
  }
  return any;
}

bool ends_name(std::uint8_t c) { return is_pdf_white_space(c) || is_pdf_delimiter(c); }

}  // namespace

bool mark_name_hashes(QPDF& file) {
  bool any = false;
  for (QPDFObjectHandle object : file.getAllObjects()) {
    if (object.isStream()) {
      // Only a stream's dictionary is marked; its data is left as it is.
      any = mark_in(object.getDict(), 0) || any;
    } else if (object.isName() && has_hash(object.getName())) {
      // A name that is an object of its own has no container to be set in, so the object is
      // replaced whole.
      file.replaceObject(object.getObjGen(), QPDFObjectHandle::newName(marked(object.getName())));
      any = true;
    } else {
      any = mark_in(object, 0) || any;
    }
  }
  return any;
}

void escape_marked_hashes(std::vector<std::uint8_t>& written) {
  const auto begin = written.begin();
  for (auto at = std::search(begin, written.end(), kWrittenMark.begin(), kWrittenMark.end());
       at != written.end(); at = std::search(at, written.end(), kWrittenMark.begin(), kWrittenMark.end())) {
    auto end = at;
    while (end != written.end() && !ends_name(*end)) ++end;
    // The name's text from the mark on, each mark written #23.
    std::string rest(at, end);
    std::string shorter;
    for (std::size_t i = 0; i < rest.size();) {
      if (std::string_view(rest).substr(i).starts_with(kWrittenMark)) {
        shorter += "#23";
        i += kWrittenMark.size();
      } else {
        shorter += rest[i++];
      }
    }
    // The nine bytes of each mark become the three bytes of #23, and spaces fill what is left. For
    // example, "#01#02#03b" (10 bytes) becomes "#23b" followed by six spaces, so no offset after
    // it moves.
    shorter.resize(rest.size(), ' ');
    std::copy(shorter.begin(), shorter.end(), at);
    // The search resumes after the name, so no mark is rewritten twice.
    at = end;
  }
}

}  // namespace tavorin::pdf
