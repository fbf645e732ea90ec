#pragma once

#include <gdk/gdk.h>

namespace tallyvane::webview {

// Whether a key press reloads the page: F5, Ctrl+F5, Ctrl+R and Ctrl+Shift+R,
// the keys with which the program's first platform's web view reloads. The
// assets are embedded, so the plain and the cache-bypassing reload are the
// same. Caps Lock and Num Lock do not matter; any other modifier held with
// them makes them ordinary keys that reach the page.
bool is_reload_key(guint keyval, GdkModifierType state);

}  // namespace tallyvane::webview
