// The window-state file: each window's size, position and maximized state,
// kept between runs. One record per window label:
//   {"main": {"width": 1240, "height": 860, "x": 100, "y": 80, "maximized": false}}
// Size is the window's content size in logical pixels; the position is that
// of its frame on the desktop, absent when the desktop does not report one.
#pragma once

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace tavorin::shell {

struct WindowState {
  int width = 0;
  int height = 0;
  std::optional<int> x;
  std::optional<int> y;
  bool maximized = false;

  bool operator==(const WindowState&) const = default;
};

using WindowStates = std::map<std::string, WindowState, std::less<>>;

// Reads the file's text; records that are not objects with positive integer
// width and height are skipped, as are unknown members. A text that is not
// JSON gives no records (the window then opens as configured).
WindowStates parse_window_states(std::string_view text);
std::string serialize_window_states(const WindowStates& states);

// The file's records; a missing or unreadable file gives none.
WindowStates read_window_state_file(const std::filesystem::path& path);
// Writes the whole file through a temporary file renamed over it, so a
// crash never leaves half a file; the folder is created private when missing.
std::expected<void, std::error_code> write_window_state_file(const std::filesystem::path& path,
                                                             const WindowStates& states);

// A monitor's area on the desktop, in logical pixels.
struct MonitorArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// True when enough of the window (a strip along its top edge, where the
// title bar is) lies on one of `monitors` for the user to grab it; a saved
// position that fails this (a monitor since unplugged) is not restored.
bool position_reachable(const WindowState& state, std::span<const MonitorArea> monitors);

// The size to open with: the saved size, at least the minimum size.
std::pair<int, int> restored_size(const WindowState& state, int min_width, int min_height);

}  // namespace tavorin::shell
