/*
 * Defines the draw-result server address from a build-time macro.
 */
#include "commands/data_update/sources.h"

namespace tallyvane::data_update {

const std::string_view DRAW_RESULT_BASE_URL = TALLYVANE_DRAW_RESULT_BASE_URL;

}  // namespace tallyvane::data_update
