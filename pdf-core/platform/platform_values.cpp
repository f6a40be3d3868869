/*
 * Finds locations that differ by platform. It gets the home folder from HOME, or failing that from
 * the user database or a lookup a test has installed. It gets the executable's folder through
 * /proc/self/exe. Font folders and font files come from fixed lists. system_font_dirs calls
 * home_dir and adds the two per-user font folders only when a home is known.
 * answer_font_candidates extends the outline-text list, so the two lists begin with the same
 * files.
 */
#include "platform/platform_values.h"

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <vector>

namespace tavorin::platform {

namespace {

// The home folder the user database records for the current user.
std::optional<std::string> account_home_from_database() {
  // sysconf returns -1 when it gives no size, and the buffer then starts at 16384 bytes.
  long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
  for (;;) {
    passwd entry{};
    passwd* found = nullptr;
    const int error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
    // ERANGE means the record did not fit, so the buffer doubles up to 1 MiB (1 << 20). An ERANGE
    // at that size ends as no home.
    if (error == ERANGE && buffer.size() < (std::size_t{1} << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    // A missing or empty pw_dir counts as no home, the same as a user with no record.
    if (error != 0 || !found || !entry.pw_dir || entry.pw_dir[0] == '\0') return std::nullopt;
    return std::string(entry.pw_dir);
  }
}

// The lookup is atomic, so set_account_home_lookup and home_dir can run on different threads
// without a data race. Null means the real database lookup.
std::atomic<AccountHomeLookup> account_home_lookup{nullptr};

}  // namespace

void set_account_home_lookup(AccountHomeLookup lookup) { account_home_lookup = lookup; }

std::expected<std::filesystem::path, std::string> home_dir() {
  // An empty HOME counts as unset and falls through to the lookup.
  if (const char* home = std::getenv("HOME"); home && home[0] != '\0') return std::filesystem::path(home);
  const AccountHomeLookup lookup = account_home_lookup.load();
  if (auto recorded = lookup ? lookup() : account_home_from_database())
    return std::filesystem::path(*recorded);
  return std::unexpected(
      std::string("домашний каталог неизвестен: HOME не задан, а в учётной записи его нет"));
}

std::expected<std::filesystem::path, std::string> executable_dir() {
  std::error_code error;
  // With an error_code, read_symlink does not throw, and a failure returns the error's text
  // instead.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::unexpected(error.message());
  return exe.parent_path();
}

std::vector<std::filesystem::path> system_font_dirs() {
  std::vector<std::filesystem::path> dirs = {"/usr/share/fonts", "/usr/local/share/fonts"};
  if (auto home = home_dir()) {
    dirs.push_back(*home / ".local/share/fonts");
    dirs.push_back(*home / ".fonts");
  }
  return dirs;
}

std::vector<std::filesystem::path> outline_text_font_candidates() {
  // Liberation Sans has Helvetica's metrics, the closest to the page's own text.
  return {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
          "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
          "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
          "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", "/usr/share/fonts/TTF/DejaVuSans.ttf"};
}

std::vector<std::filesystem::path> answer_font_candidates() {
  std::vector<std::filesystem::path> fonts = outline_text_font_candidates();
  for (const char* path :
       {"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
        "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
        "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
        "/usr/share/fonts/noto-cjk/NotoSansCJK-Regular.ttc"}) {
    fonts.emplace_back(path);
  }
  return fonts;
}

}  // namespace tavorin::platform
