/*
 * Lists the font objects of a saved PDF that no page reaches, working from the JSON that qpdf_json
 * returns for the file. The second element of that JSON's "qpdf" array maps keys such as "obj:12 0
 * R" to objects. Every object whose dictionary has /Type /Page becomes a starting point. A
 * depth-first walk then follows every reference string it finds, and a final pass reports each
 * font dictionary, descriptor or font program the walk never visited.
 */
#include "testing/font_reach.h"

#include <nlohmann/json.hpp>

#include <set>
#include <string>

#include "testing/peer_readers.h"

namespace tavorin::testing {

namespace {

using nlohmann::json;

// qpdf writes a reference as the string "N G R"; its strings and names carry a prefix.
bool is_reference(const std::string& text) {
  // A reference looks like "12 0 R": at least five characters, a leading digit and a trailing "
  // R". Strings and names in qpdf's JSON start with a prefix such as "u:" or "/", so they never
  // pass this test.
  return text.size() >= 5 && text.ends_with(" R") && text.front() >= '0' && text.front() <= '9';
}

// Recurses through arrays and objects and appends each reference string to `out`. When `top` is
// set, the /Parent key of the dictionary itself is skipped, so the walk does not climb from a page
// or widget into the node above it. A /Parent found deeper inside is still followed.
void references_in(const json& value, std::vector<std::string>& out, bool top) {
  if (value.is_string()) {
    const auto text = value.get<std::string>();
    if (is_reference(text)) out.push_back(text);
  } else if (value.is_array()) {
    for (const json& item : value) references_in(item, out, false);
  } else if (value.is_object()) {
    for (const auto& [key, item] : value.items()) {
      if (top && key == "/Parent") continue;
      references_in(item, out, false);
    }
  }
}

// An object's dictionary: its value, or its stream's dictionary.
const json* dictionary_of(const json& object) {
  // In qpdf's JSON a stream object keeps its dictionary under "stream"/"dict". Any other object
  // keeps it under "value", and that value counts only when it is a JSON object.
  if (object.contains("stream")) return &object["stream"]["dict"];
  if (object.contains("value") && object["value"].is_object()) return &object["value"];
  return nullptr;
}

// Font and font-descriptor dictionaries are found by /Type. Embedded font program streams are
// found by a /Length1 entry or by one of the listed subtypes.
bool is_font_object(const json& dictionary) {
  const auto type = dictionary.value("/Type", json());
  if (type == "/Font" || type == "/FontDescriptor") return true;
  const auto subtype = dictionary.value("/Subtype", json());
  return dictionary.contains("/Length1") || subtype == "/CIDFontType0C" || subtype == "/Type1C" ||
         subtype == "/OpenType";
}

}  // namespace

std::vector<std::string> fonts_no_page_reaches(const std::filesystem::path& pdf) {
  json read;
  try {
    read = json::parse(qpdf_json(pdf, "qpdf"));
  } catch (const json::exception&) {
    return {"qpdf cannot read the file"};
  }
  // Without at least two elements there is no object map at index 1 to read.
  if (!read.contains("qpdf") || read["qpdf"].size() < 2) return {"qpdf cannot read the file"};
  const json& objects = read["qpdf"][1];
  auto object_of = [&](const std::string& reference) -> const json* {
    const std::string key = "obj:" + reference;
    return objects.contains(key) ? &objects[key] : nullptr;
  };

  std::set<std::string> reached;
  std::vector<std::string> pending;
  // Every page is a root; substr(4) strips the "obj:" prefix so the key matches the reference
  // strings the walk collects.
  for (const auto& [key, object] : objects.items()) {
    const json* dictionary = dictionary_of(object);
    if (dictionary && dictionary->value("/Type", json()) == "/Page") pending.push_back(key.substr(4));
  }
  while (!pending.empty()) {
    const std::string reference = pending.back();
    pending.pop_back();
    // The set makes the walk end on cycles and shared objects: a reference already visited is
    // dropped here.
    if (!reached.insert(reference).second) continue;
    const json* object = object_of(reference);
    const json* dictionary = object ? dictionary_of(*object) : nullptr;
    // Objects without a dictionary, such as a /Contents array or a bare value, still have the
    // references in their value followed.
    if (!dictionary) {
      if (object && object->contains("value")) references_in((*object)["value"], pending, false);
      continue;
    }
    references_in(*dictionary, pending, true);
  }

  std::vector<std::string> out;
  // Only "obj:" keys are objects; other keys, such as the trailer, are skipped.
  for (const auto& [key, object] : objects.items()) {
    if (!key.starts_with("obj:")) continue;
    const json* dictionary = dictionary_of(object);
    if (dictionary && is_font_object(*dictionary) && !reached.contains(key.substr(4)))
      out.push_back(key.substr(4));
  }
  return out;
}

}  // namespace tavorin::testing
