/*
 * Fills the default window icon array from an included byte table.
 */
#include "config/app_context.h"

namespace tallyvane::config {

const std::array<std::uint8_t, kWindowIconBytes> DEFAULT_WINDOW_ICON = {
#include "config/default_window_icon.inc"
};

}  // namespace tallyvane::config
