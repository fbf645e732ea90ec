/*
 * Checks `is_reload_key` over a table: the four reload chords, the same chords with lock keys or a
 * mouse button held, and near misses with extra modifiers or other keys.
 */
#include "platform/webview/reload_keys.h"

#include <gtest/gtest.h>

namespace tallyvane::webview {
namespace {

TEST(ReloadKeys, OnlyTheFourReloadKeysReload) {
  constexpr auto kNone = GdkModifierType(0);
  constexpr auto kCtrl = GDK_CONTROL_MASK;
  constexpr auto kShift = GDK_SHIFT_MASK;
  constexpr auto kCtrlShift = GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  // Caps Lock and Num Lock are outside the modifiers the function checks, so adding them must not
  // change the result.
  constexpr auto kLocks = GdkModifierType(GDK_LOCK_MASK | GDK_MOD2_MASK);  // Caps Lock, Num Lock
  struct Case {
    const char* name;
    guint keyval;
    GdkModifierType state;
    bool reloads;
  };
  // A held mouse button is also ignored, while Shift+F5, Ctrl+Shift+F5 and any Alt or Super chord
  // must not reload.
  const Case cases[] = {
      {"F5", GDK_KEY_F5, kNone, true},
      {"Ctrl+F5", GDK_KEY_F5, kCtrl, true},
      {"Ctrl+R", GDK_KEY_r, kCtrl, true},
      {"Ctrl+Shift+R", GDK_KEY_R, kCtrlShift, true},
      {"Ctrl+R with Caps Lock and Num Lock", GDK_KEY_R, GdkModifierType(kCtrl | kLocks), true},
      {"F5 with Num Lock", GDK_KEY_F5, GDK_MOD2_MASK, true},
      {"F5 with the mouse button held", GDK_KEY_F5, GDK_BUTTON1_MASK, true},
      {"R", GDK_KEY_r, kNone, false},
      {"Shift+R", GDK_KEY_R, kShift, false},
      {"Shift+F5", GDK_KEY_F5, kShift, false},
      {"Alt+F5", GDK_KEY_F5, GDK_MOD1_MASK, false},
      {"Ctrl+Alt+R", GDK_KEY_r, GdkModifierType(kCtrl | GDK_MOD1_MASK), false},
      {"Super+R with Ctrl", GDK_KEY_r, GdkModifierType(kCtrl | GDK_MOD4_MASK), false},
      {"Ctrl+Shift+F5", GDK_KEY_F5, kCtrlShift, false},
      {"F4", GDK_KEY_F4, kNone, false},
      {"F6", GDK_KEY_F6, kNone, false},
      {"Ctrl+T", GDK_KEY_t, kCtrl, false},
      {"Ctrl+Q", GDK_KEY_q, kCtrl, false},
  };
  // The case name identifies a failing chord.
  for (const Case& c : cases) EXPECT_EQ(is_reload_key(c.keyval, c.state), c.reloads) << c.name;
}

}  // namespace
}  // namespace tallyvane::webview
