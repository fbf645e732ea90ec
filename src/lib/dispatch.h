#pragma once

#include "platform/app/call.h"

namespace tallyvane::lib {

// The command handler: takes a call of one of the program's nine commands,
// moves it into a detached task on the worker pool and answers true at once.
// Any other name is left untouched (false), and the facility rejects it.
// Runs on the main thread and never blocks.
bool dispatch_command(app::Call& call);

}  // namespace tallyvane::lib
