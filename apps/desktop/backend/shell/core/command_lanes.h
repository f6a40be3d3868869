// Which lane of the command worker a backend command takes: the pictures
// go ahead of the readings waiting before them; every other command keeps
// its place.
#pragma once

#include <string_view>

#include "core/serial_worker.h"

namespace tavorin::shell {

JobLane command_lane(std::string_view command);

}  // namespace tavorin::shell
