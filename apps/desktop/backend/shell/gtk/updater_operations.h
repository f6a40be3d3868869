// The updater's operations the page calls ("plugin:updater|check",
// "download", "install", "download_and_install"). Each runs on a thread of
// its own and answers on the main thread; a download reports its progress
// as the application event "tavorin://update-download" with the payloads
// {"event":"Started","data":{"contentLength":N}} (no length when unknown),
// {"event":"Progress","data":{"chunkLength":N}} and {"event":"Finished"}.
#pragma once

#include <string_view>

#include "gtk/ipc_reply.h"
#include "json/json_value.h"

namespace tavorin::shell {

class ShellApp;

inline constexpr std::string_view kUpdateDownloadEvent = "tavorin://update-download";

bool is_updater_operation(std::string_view operation);
void run_updater_operation(ShellApp& shell, std::string_view operation, IpcReply reply);

}  // namespace tavorin::shell
