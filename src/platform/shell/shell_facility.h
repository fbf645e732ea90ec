#pragma once

#include "platform/app/application.h"

namespace tallyvane::shell {

// Lets the page open links in the system's handler ("plugin:shell|open").
class ShellFacility : public app::Facility {};

}  // namespace tallyvane::shell
