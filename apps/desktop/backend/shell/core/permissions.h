// Which of the shell's own operations ("plugin:<area>|<operation>") the page
// may call. The application's commands are not gated here. The table is
// fixed at build time; whatever it does not list is refused.
#pragma once

#include <span>
#include <string_view>

namespace tavorin::shell {

// True when `operation` is granted to the window `window_label`. Every grant
// goes to the window "main" and the page of the application's own origin
// (the IPC handler refuses every other origin before this is asked).
bool operation_granted(std::string_view operation, std::string_view window_label);

// Every granted operation, in table order.
std::span<const std::string_view> granted_operations();

}  // namespace tavorin::shell
