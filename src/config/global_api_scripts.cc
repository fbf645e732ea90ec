#include "config/app_context.h"

namespace tallyvane::config {

// Our own scripts under scripts/, with the core command groups filled in by the build.
const std::array<std::string_view, 4> GLOBAL_API_SCRIPTS = {
#include "config/global_api_scripts.inc"
};

}  // namespace tallyvane::config
