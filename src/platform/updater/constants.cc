#include "platform/updater/constants.h"

namespace tallyvane::update {

// Both macros come from the build settings.
const std::string_view BUILD_TARGET = TALLYVANE_BUILD_TARGET;
const std::string_view UPDATE_MANIFEST_URL =
    TALLYVANE_UPDATE_BASE_URL "/software/quarrin/" TALLYVANE_BUILD_TARGET "/latest.json";

}  // namespace tallyvane::update
