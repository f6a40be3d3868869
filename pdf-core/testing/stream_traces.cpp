/*
 * Looks for a needle in a PDF in two ways. First, qpdf's JSON view of the objects gives each
 * stream's data, which is decoded from base64. Second, the raw bytes are scanned for every
 * "stream" keyword, so a stream that no object reaches any more is still seen. Data is inflated
 * with zlib where it is deflated. page_content_with_qpdf takes the same object map and joins the
 * content streams that qpdf lists for one page.
 */
#include "testing/stream_traces.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>

#include "testing/peer_readers.h"

namespace tavorin::testing {

namespace {

using nlohmann::json;

// Each symbol adds 6 bits, and a byte is emitted whenever 8 or more are pending. Other characters,
// such as '=' padding and line breaks, are skipped. Example: "TWE=" gives T=19, then W=22 emits
// 'M' with 4 bits left over, then E=4 emits 'a', leaving "Ma".
std::string from_base64(std::string_view text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    const int v = value(c);
    if (v < 0) continue;
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return out;
}

// As much of `data` as inflates (a stream may carry other filters after
// Flate, or none at all).
std::string inflated(std::string_view data) {
  z_stream stream{};
  // inflateInit expects a zlib header, so data that is not deflated fails on the first call and
  // yields what came out, usually nothing. The loop ends on end of stream, on a data error, or
  // when the input runs out. Output produced before that point is kept.
  if (inflateInit(&stream) != Z_OK) return {};
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  std::string out;
  char buffer[16384];
  for (;;) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    const int status = inflate(&stream, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - stream.avail_out);
    if (status != Z_OK) break;
  }
  inflateEnd(&stream);
  return out;
}

std::optional<json> objects_of(const std::filesystem::path& pdf) {
  try {
    json read = json::parse(qpdf_objects_with_data(pdf));
    // The object map is the second element of the "qpdf" array, keyed as "obj:" followed by the
    // reference. A missing array or a JSON parse error gives nullopt.
    if (!read.contains("qpdf") || read["qpdf"].size() < 2) return std::nullopt;
    return read["qpdf"][1];
  } catch (const json::exception&) {
    return std::nullopt;
  }
}

std::string data_of(const json& object) {
  if (!object.contains("stream") || !object["stream"].contains("data")) return {};
  return from_base64(object["stream"]["data"].get<std::string>());
}

}  // namespace

std::vector<std::string> places_holding(const std::filesystem::path& pdf, std::string_view needle) {
  const auto objects = objects_of(pdf);
  if (!objects) return {"qpdf cannot read the file"};
  std::vector<std::string> places;
  for (const auto& [key, object] : objects->items()) {
    if (key.starts_with("obj:") && data_of(object).find(needle) != std::string::npos)
      places.push_back("object " + key.substr(4));
  }
  std::ifstream in(pdf, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A hit preceded by "end" is the tail of "endstream". A hit not followed by LF or CRLF is the
  // word inside other data. Both are skipped, and data starts after the line end.
  for (std::size_t at = bytes.find("stream"); at != std::string::npos; at = bytes.find("stream", at + 6)) {
    if (at >= 3 && bytes.compare(at - 3, 3, "end") == 0) continue;
    std::size_t begin = at + 6;
    if (begin < bytes.size() && bytes[begin] == '\r') ++begin;
    if (begin >= bytes.size() || bytes[begin] != '\n') continue;
    ++begin;
    const std::size_t end = bytes.find("endstream", begin);
    // Without an "endstream" after this point, no later stream can close either, so the scan
    // stops.
    if (end == std::string::npos) break;
    const std::string_view data(bytes.data() + begin, end - begin);
    // The raw data is checked first, then its inflated form, so both plain and Flate streams are
    // found. The reported offset is where the data begins.
    if (data.find(needle) != std::string_view::npos || inflated(data).find(needle) != std::string::npos)
      places.push_back(fmt::format("stream at byte {}", begin));
  }
  return places;
}

std::string page_content_with_qpdf(const std::filesystem::path& pdf, int page) {
  const auto objects = objects_of(pdf);
  if (!objects) return {};
  try {
    const json pages = json::parse(qpdf_json(pdf, "pages"));
    // A page index past the end makes at() throw a json exception, which returns "".
    const json& contents = pages["pages"].at(static_cast<std::size_t>(page))["contents"];
    std::string content;
    for (const json& reference : contents) {
      const std::string key = "obj:" + reference.get<std::string>();
      if (objects->contains(key)) content += data_of((*objects)[key]);
    }
    return content;
  } catch (const json::exception&) {
    return {};
  }
}

}  // namespace tavorin::testing
