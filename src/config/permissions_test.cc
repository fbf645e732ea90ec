/*
 * Tests the permission layer against the authority that build_app_context builds from an empty
 * input. Window "main" must resolve to exactly the hundred host commands listed here by group,
 * with none refused, nothing extra, and nothing allowed to any other label. Further tests check
 * that each manifest offers one allow and one deny permission per command. They also check that
 * resolve_capability reports the grant it cannot resolve, and that sets named twice or in a cycle
 * still yield one entry per command.
 */
#include "config/permissions.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "config/app_context.h"
#include "config/host_commands.h"

namespace tallyvane::config {
namespace {

// The commands window "main" may call, by group.
// clang-format off
const std::pair<std::string_view, std::string_view> kPermittedByGroup[] = {
    {"app", "bundle_type identifier name register_listener remove_listener version host_version"},
    {"event", "emit emit_to listen unlisten"},
    {"image", "from_bytes from_path new rgba size"},
    {"menu",
     "append create_default get insert is_checked is_enabled items new popup prepend remove remove_at set_accelerator "
     "set_as_app_menu set_as_help_menu_for_nsapp set_as_window_menu set_as_windows_menu_for_nsapp set_checked "
     "set_enabled set_icon set_text text"},
    {"path", "basename dirname extname is_absolute join normalize resolve resolve_directory"},
    {"resources", "close"},
    {"shell", "open"},
    {"tray",
     "get_by_id new remove_by_id set_icon set_icon_as_template set_menu set_show_menu_on_left_click set_temp_dir_path "
     "set_title set_tooltip set_visible"},
    {"updater", "check download download_and_install install"},
    {"webview", "get_all_webviews internal_toggle_devtools webview_position webview_size"},
    {"window",
     "available_monitors center close current_monitor cursor_position get_all_windows hide inner_position inner_size "
     "internal_toggle_maximize is_always_on_top is_closable is_decorated is_enabled is_focused is_fullscreen "
     "is_maximizable is_maximized is_minimizable is_minimized is_resizable is_visible maximize minimize "
     "monitor_from_point outer_position outer_size primary_monitor scale_factor show theme title unmaximize"},
};
// clang-format on

std::set<std::string> permitted_keys() {
  // Splits each group's space-separated list on whitespace and qualifies every word with
  // host_command_key, so {"shell", "open"} adds one key. A word listed twice would collapse in the
  // set and fail the count of a hundred below.
  std::set<std::string> keys;
  for (const auto& [group, commands] : kPermittedByGroup) {
    std::istringstream words{std::string(commands)};
    for (std::string command; words >> command;) keys.insert(host_command_key(group, command));
  }
  return keys;
}

// Built once on first use and shared by every test in this file. The function-local static keeps
// construction out of static initialization, and the returned reference stays valid for the whole
// run.
const PermissionAuthority& authority() {
  static const AppContext context = build_app_context({});
  return context.permissions;
}

TEST(Permissions, MainWindowIsAllowedExactlyTheHundredCommands) {
  const std::set<std::string> expected = permitted_keys();
  ASSERT_EQ(expected.size(), 100u);
  std::set<std::string> resolved;
  for (const auto& [key, entries] : authority().capability()) {
    resolved.insert(key);
    // Each key must have exactly one allowing entry naming exactly one window. A command granted
    // twice, or granted to a second label, would show up as a size of two.
    ASSERT_EQ(entries.size(), 1u) << key;
    ASSERT_EQ(entries[0].windows.size(), 1u) << key;
    EXPECT_EQ(entries[0].windows[0].label, "main") << key;
  }
  // Set equality catches both extra and missing keys, which the size assertion alone would not.
  EXPECT_EQ(resolved, expected);
  // Checks through allows as well, so the lookup path agrees with the raw capability map.
  for (const std::string& key : expected) EXPECT_TRUE(authority().allows(key, "main")) << key;
}

// Covers commands of granted groups that are not in the list, such as window set_size, and groups
// with no grant at all, such as dialog. It also covers near misses that differ by case,
// whitespace, a missing letter, the separator or the prefix, plus the empty key.
TEST(Permissions, RefusesWhatIsNotGranted) {
  // clang-format off
  const std::string_view refused[] = {
      "plugin:window|set_title", "plugin:window|set_size", "plugin:window|set_position", "plugin:window|create",
      "plugin:webview|create_webview", "plugin:webview|create_webview_window", "plugin:shell|execute",
      "plugin:shell|spawn", "plugin:shell|kill", "plugin:shell|stdin_write",
      "plugin:dialog|ask", "plugin:dialog|confirm", "plugin:dialog|message", "plugin:dialog|open",
      "plugin:dialog|save", "plugin:app|app_hide",
      // Keys are matched byte for byte.
      "plugin:app|Version", "plugin:app|version ", "plugin:app|versio", "plugin:App|version", "app|version",
      "plugin:app:version", "",
      // The program's own commands are never permission-checked, so they hold no entry.
      "get_lottery_records", "plugin:get_lottery_records",
  };
  // clang-format on
  for (std::string_view key : refused) EXPECT_FALSE(authority().allows(key, "main")) << key;
}

TEST(Permissions, RefusesEveryCommandFromAnotherWindow) {
  // Every label differs from "main" only slightly. WindowPattern compares for equality, so "*" is
  // an ordinary label here, not a wildcard.
  const std::string_view labels[] = {"", "Main", "main ", "mai", "main2", "*", "other"};
  for (const std::string& key : permitted_keys())
    for (std::string_view label : labels) EXPECT_FALSE(authority().allows(key, label)) << key << " from " << label;
}

TEST(Permissions, ManifestsOfferAnAllowAndADenyForEachCommand) {
  const auto& manifests = authority().manifests();
  // Index i pairs each built manifest with the entry at the same position in
  // host_command_manifests. The test therefore depends on both having the same order and thirteen
  // entries.
  ASSERT_EQ(manifests.size(), 13u);
  for (std::size_t i = 0; i < manifests.size(); ++i) {
    const ManifestEntry& entry = host_command_manifests()[i];
    const PermissionManifest& manifest = manifests[i];
    // Twice the command count: exactly one allow and one deny per command, and no other permission
    // names.
    EXPECT_EQ(manifest.permissions.size(), 2 * entry.commands.size()) << manifest.key;
    for (std::string_view command : entry.commands) {
      auto allow = manifest.permissions.find(permission_name(PermissionEffect::Allow, command));
      auto deny = manifest.permissions.find(permission_name(PermissionEffect::Deny, command));
      ASSERT_NE(allow, manifest.permissions.end()) << manifest.key << " " << command;
      ASSERT_NE(deny, manifest.permissions.end()) << manifest.key << " " << command;
      EXPECT_EQ(allow->second.command, command);
      EXPECT_EQ(deny->second.effect, PermissionEffect::Deny);
    }
    EXPECT_EQ(manifest.default_set.name, "default");
    EXPECT_EQ(manifest.default_set.description, "");
  }
  // Every underscore becomes a hyphen, not only the first one.
  EXPECT_EQ(permission_name(PermissionEffect::Allow, "set_icon_as_template"), "allow-set-icon-as-template");
}

TEST(Permissions, ResolutionRejectsNamesNoManifestGrants) {
  const std::vector<PermissionManifest> manifests = build_manifests(host_command_manifests());
  const struct {
    std::string_view grant;
    std::string_view error;
  } cases[] = {
      {"core:window:allow-fly", "manifest \"core:window\" has no permission \"allow-fly\""},
      {"core:window:deny-close", "deny permission core:window:deny-close cannot be granted"},
      {"nowhere:default", "no manifest for permission \"nowhere:default\""},
      {"allow-open", "unqualified permission \"allow-open\""},
  };
  // Each case grants a single name, so the error text must belong to that name. The cases are an
  // unknown permission of a known manifest, a deny permission, an unknown manifest, and a name
  // without a manifest prefix.
  for (const auto& c : cases) {
    const std::string_view grants[] = {c.grant};
    auto resolved = resolve_capability(manifests, grants, "main");
    ASSERT_FALSE(resolved.has_value()) << c.grant;
    EXPECT_EQ(resolved.error(), c.error);
  }
}

TEST(Permissions, SetsNamedTwiceOrInACycleResolveOnce) {
  const std::string_view commands[] = {"one"};
  const std::string_view loop_a[] = {"b:default"};
  const std::string_view loop_b[] = {"a:default"};
  // Manifest a's default set names b:default and b's names a:default, so expansion must remember
  // which sets it has already visited or it would never end.
  const ManifestEntry entries[] = {{"a", "a", commands, commands, loop_a}, {"b", "b", commands, {}, loop_b}};
  // All three grants reach the same command "one" of group "a", once directly and twice through
  // sets.
  const std::string_view grants[] = {"a:default", "b:default", "a:allow-one"};
  auto resolved = resolve_capability(build_manifests(entries), grants, "main");
  ASSERT_TRUE(resolved.has_value()) << resolved.error();
  ASSERT_EQ(resolved->size(), 1u);
  EXPECT_EQ(resolved->begin()->first, "plugin:a|one");
  // One entry for the key, even though the command was reached by three routes.
  EXPECT_EQ(resolved->begin()->second.size(), 1u);
}

}  // namespace
}  // namespace tallyvane::config
