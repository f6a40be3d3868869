/*
 * Reads, writes and checks saved window states. Parsing keeps only records with positive integer
 * sizes in int range, and takes a position only when both coordinates are present. Serializing
 * writes the same shape back in label order, the map's sorted order. Writing goes through a
 * private temporary file renamed over the target. position_reachable and restored_size decide how
 * much of a saved state is applied when a window opens.
 */
#include "core/window_state.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <limits>
#include <sstream>

#include "files/write_all_fd.h"
#include "identity/private_dirs.h"
#include "json/json_reader.h"
#include "json/json_writer.h"

namespace tavorin::shell {

namespace {

// An integer member within int range, or nothing.
std::optional<int> int_member(const json::JsonValue& record, std::string_view key) {
  const json::JsonValue* value = record.find(key);
  if (!value) return std::nullopt;
  // Only UInt up to INT_MAX and NegInt down to INT_MIN pass; a fraction, a string or 9999999999
  // gives nothing, so the record is dropped when that was its width or height.
  if (value->kind() == json::JsonKind::UInt && value->as_uint() <= std::numeric_limits<int>::max()) {
    return static_cast<int>(value->as_uint());
  }
  if (value->kind() == json::JsonKind::NegInt && value->as_negative() >= std::numeric_limits<int>::min()) {
    return static_cast<int>(value->as_negative());
  }
  return std::nullopt;
}

// The title bar is taken as the window's top 32 pixels; at least 64 by 16
// pixels of it must be on one monitor for the window to count as reachable.
constexpr int kTitleBarHeight = 32;
constexpr int kGrabWidth = 64;
constexpr int kGrabHeight = 16;

}  // namespace

WindowStates parse_window_states(std::string_view text) {
  WindowStates states;
  auto parsed = json::read_json(text);
  if (!parsed || parsed->kind() != json::JsonKind::Object) return states;
  for (const auto& [label, record] : parsed->as_object()) {
    if (record.kind() != json::JsonKind::Object) continue;
    WindowState state;
    const auto width = int_member(record, "width");
    const auto height = int_member(record, "height");
    if (!width || !height || *width <= 0 || *height <= 0) continue;
    state.width = *width;
    state.height = *height;
    const auto x = int_member(record, "x");
    const auto y = int_member(record, "y");
    // A lone x or y is dropped so a state never holds half a position.
    if (x && y) {
      state.x = x;
      state.y = y;
    }
    if (const json::JsonValue* maximized = record.find("maximized");
        maximized && maximized->kind() == json::JsonKind::Bool) {
      state.maximized = maximized->as_bool();
    }
    // emplace keeps the first record if a label comes twice.
    states.emplace(label, state);
  }
  return states;
}

std::string serialize_window_states(const WindowStates& states) {
  json::JsonWriter out;
  out.begin_object();
  for (const auto& [label, state] : states) {
    out.key(label).begin_object();
    out.field("width", static_cast<std::int64_t>(state.width));
    out.field("height", static_cast<std::int64_t>(state.height));
    if (state.x && state.y) {
      out.field("x", static_cast<std::int64_t>(*state.x));
      out.field("y", static_cast<std::int64_t>(*state.y));
    }
    out.field("maximized", state.maximized);
    out.end_object();
  }
  out.end_object();
  return out.take();
}

WindowStates read_window_state_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  std::ostringstream text;
  text << file.rdbuf();
  return parse_window_states(text.str());
}

std::expected<void, std::error_code> write_window_state_file(const std::filesystem::path& path,
                                                             const WindowStates& states) {
  if (auto created = platform::create_private_dirs(path.parent_path()); !created) {
    return std::unexpected(created.error());
  }
  const std::string text = serialize_window_states(states);
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  // O_NOFOLLOW refuses a symbolic link at the temporary path, 0600 keeps a newly created file
  // owner-only, and O_TRUNC drops what an earlier failed write left.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return std::unexpected(std::error_code(errno, std::generic_category()));
  auto written =
      pdf::write_all_fd(fd, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  // fsync comes before rename so the real name never points at contents not yet on disk; any
  // failure from here on removes the temporary file.
  if (written && ::fsync(fd) != 0) written = std::unexpected(std::error_code(errno, std::generic_category()));
  ::close(fd);
  if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
    written = std::unexpected(std::error_code(errno, std::generic_category()));
  }
  if (!written) ::unlink(temporary.c_str());
  return written;
}

bool position_reachable(const WindowState& state, std::span<const MonitorArea> monitors) {
  if (!state.x || !state.y) return false;
  const long left = *state.x;
  const long top = *state.y;
  // A zero or negative width still spans one pixel. From the tests: width 1240 at x 3180, on a
  // monitor spanning 1920 to 3200, overlaps 3200 - 3180 = 20 pixels, under 64, so it is not
  // reachable; at x 3100 it overlaps 100 and is.
  const long right = left + std::max(state.width, 1);
  const long strip_bottom = top + std::min(state.height, kTitleBarHeight);
  for (const MonitorArea& monitor : monitors) {
    const long overlap_width =
        std::min<long>(right, long{monitor.x} + monitor.width) - std::max<long>(left, monitor.x);
    const long overlap_height =
        std::min<long>(strip_bottom, long{monitor.y} + monitor.height) - std::max<long>(top, monitor.y);
    // Windows smaller than the grab area need only their own width or height on a monitor. For y
    // -16 the strip ends at 16 and overlaps 16 rows of a monitor starting at 0, which is enough; y
    // -20 leaves 12 rows, which is not.
    if (overlap_width >= std::min(kGrabWidth, state.width) &&
        overlap_height >= std::min(kGrabHeight, state.height)) {
      return true;
    }
  }
  return false;
}

std::pair<int, int> restored_size(const WindowState& state, int min_width, int min_height) {
  return {std::max(state.width, min_width), std::max(state.height, min_height)};
}

}  // namespace tavorin::shell
