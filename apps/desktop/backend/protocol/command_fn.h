// What the command table holds for each name: a function from one request to
// its answer (args/command_args.h makes them from typed bodies).
#pragma once

#include <functional>

#include "protocol/answer.h"
#include "protocol/invocation.h"

namespace tavorin::backend {

using CommandFn = std::function<Answer(Invocation&)>;

}  // namespace tavorin::backend
