#pragma once

#include "platform/app/application.h"

namespace tallyvane::updater {

// Checks the configured update endpoint for a newer release of this platform.
class UpdaterFacility : public app::Facility {};

}  // namespace tallyvane::updater
