#include "platform/webview/reload_keys.h"

namespace tallyvane::webview {

bool is_reload_key(guint keyval, GdkModifierType state) {
  // On X11, Super, Hyper and AltGr arrive as Mod3 to Mod5; Num Lock is Mod2.
  constexpr guint kModifiers = GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_MOD3_MASK | GDK_MOD4_MASK |
                               GDK_MOD5_MASK | GDK_SUPER_MASK | GDK_HYPER_MASK | GDK_META_MASK;
  const guint held = state & kModifiers;
  switch (keyval) {
    case GDK_KEY_F5:
      return held == 0 || held == GDK_CONTROL_MASK;
    case GDK_KEY_r:
    case GDK_KEY_R:  // with Shift or Caps Lock
      return held == GDK_CONTROL_MASK || held == (GDK_CONTROL_MASK | GDK_SHIFT_MASK);
    default:
      return false;
  }
}

}  // namespace tallyvane::webview
