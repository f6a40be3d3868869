// A session driven over WebDriver starts a new process right after ending
// the last one; on a busy machine the last one may still hold the
// application's name on the session bus while it shuts down.
#pragma once

#include <chrono>
#include <string>

namespace tavorin::shell {

// Waits until no process owns `name` on the session bus, at most `limit`;
// false when one still does (or came back) by then.
bool wait_until_name_is_free(const std::string& name, std::chrono::milliseconds limit);

}  // namespace tavorin::shell
