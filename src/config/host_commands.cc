/*
 * Defines the constant permission manifests for the window layer's host command groups, and what
 * the main window is granted. All of it is constexpr string_view arrays with static storage,
 * handed out as spans that stay valid for the whole program. Each manifest pairs a key and a group
 * with its full command list, the commands its default set allows, and the other sets that default
 * names. The "core" entry has no commands and instead names the nine core default sets.
 */
#include "config/host_commands.h"

#include <array>

namespace tallyvane::config {

namespace {

// clang-format off
constexpr auto kAppDefault = std::to_array<std::string_view>(
    {"bundle_type", "host_version", "identifier", "name", "register_listener", "remove_listener", "version"});
// The full list is a superset of kAppDefault. app_hide, app_show, default_window_icon and
// set_app_theme need a grant of their own.
constexpr auto kApp = std::to_array<std::string_view>({"app_hide", "app_show", "bundle_type", "default_window_icon",
                                                       "host_version", "identifier", "name", "register_listener",
                                                       "remove_listener", "set_app_theme", "version"});

// This one array serves as both the command list and the default in the manifest table, so the
// event default allows every event command.
constexpr auto kEvent = std::to_array<std::string_view>({"emit", "emit_to", "listen", "unlisten"});

constexpr auto kImage = std::to_array<std::string_view>({"from_bytes", "from_path", "new", "rgba", "size"});

constexpr auto kMenu = std::to_array<std::string_view>(
    {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup", "prepend",
     "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp", "set_as_window_menu",
     "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon", "set_text", "text"});

constexpr auto kPath = std::to_array<std::string_view>(
    {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"});

constexpr auto kResources = std::to_array<std::string_view>({"close"});

constexpr auto kTray = std::to_array<std::string_view>(
    {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu", "set_show_menu_on_left_click",
     "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"});

// Every default name must also appear in the full list. Resolution looks up allow-<name> among the
// permissions built from the full list, and fails on a name missing there.
constexpr auto kWebviewDefault = std::to_array<std::string_view>(
    {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"});
constexpr auto kWebview = std::to_array<std::string_view>(
    {"clear_all_browsing_data", "create_webview", "create_webview_window", "get_all_webviews",
     "internal_toggle_devtools", "print", "reparent", "set_webview_focus", "set_webview_position", "set_webview_size",
     "set_webview_zoom", "webview_close", "webview_position", "webview_size"});

// The default set holds the queries and the layer's own maximize toggle; the
// actions that change a window are granted one by one.
constexpr auto kWindowDefault = std::to_array<std::string_view>(
    {"available_monitors", "current_monitor", "cursor_position", "get_all_windows", "inner_position", "inner_size",
     "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated", "is_enabled", "is_focused",
     "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable", "is_minimized", "is_resizable",
     "is_visible", "monitor_from_point", "outer_position", "outer_size", "primary_monitor", "scale_factor", "theme",
     "title"});
// Actions outside kWindowDefault, such as close or set_size, are allowed only by an explicit
// core:window:allow-… grant.
constexpr auto kWindow = std::to_array<std::string_view>(
    {"available_monitors", "center", "close", "create", "current_monitor", "cursor_position", "destroy",
     "get_all_windows", "hide", "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top",
     "is_closable", "is_decorated", "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized",
     "is_minimizable", "is_minimized", "is_resizable", "is_visible", "maximize", "minimize", "monitor_from_point",
     "outer_position", "outer_size", "primary_monitor", "request_user_attention", "scale_factor", "set_always_on_top",
     "set_decorations", "set_enabled", "set_focus", "set_fullscreen", "set_icon", "set_max_size", "set_min_size",
     "set_position", "set_resizable", "set_size", "set_title", "show", "start_dragging", "theme", "title",
     "toggle_maximize", "unmaximize", "unminimize"});

constexpr auto kDialog = std::to_array<std::string_view>({"ask", "confirm", "message", "open", "save"});

// The shell default allows only open. execute, kill, spawn and stdin_write each still need their
// own allow- grant.
constexpr auto kShellDefault = std::to_array<std::string_view>({"open"});
constexpr auto kShell = std::to_array<std::string_view>({"execute", "kill", "open", "spawn", "stdin_write"});

constexpr auto kUpdater = std::to_array<std::string_view>({"check", "download", "download_and_install", "install"});

// These names contain colons, so the resolver looks each one up as a manifest key plus ":default"
// rather than inside the "core" manifest.
constexpr auto kCoreSets = std::to_array<std::string_view>(
    {"core:app:default", "core:event:default", "core:image:default", "core:menu:default", "core:path:default",
     "core:resources:default", "core:tray:default", "core:webview:default", "core:window:default"});

// An empty span for entries that have no commands or no named sets.
constexpr std::span<const std::string_view> kEmpty{};

// core_commands_object walks this order and keeps only keys that start with "core:". The bare
// "core", dialog, shell and updater are left out of the generated script object, while the nine
// core groups appear in this order.
constexpr ManifestEntry kManifests[] = {
    {"core", "", kEmpty, kEmpty, kCoreSets},
    {"core:app", "app", kApp, kAppDefault, kEmpty},
    {"core:event", "event", kEvent, kEvent, kEmpty},
    {"core:image", "image", kImage, kImage, kEmpty},
    {"core:menu", "menu", kMenu, kMenu, kEmpty},
    {"core:path", "path", kPath, kPath, kEmpty},
    {"core:resources", "resources", kResources, kResources, kEmpty},
    {"core:tray", "tray", kTray, kTray, kEmpty},
    {"core:webview", "webview", kWebview, kWebviewDefault, kEmpty},
    {"core:window", "window", kWindow, kWindowDefault, kEmpty},
    {"dialog", "dialog", kDialog, kDialog, kEmpty},
    {"shell", "shell", kShell, kShellDefault, kEmpty},
    {"updater", "updater", kUpdater, kUpdater, kEmpty},
};

// "core:default" expands into all nine core defaults. The window entries add actions beyond
// kWindowDefault. "updater:default" allows all four updater commands, and "shell:allow-open"
// repeats what the shell default already holds.
constexpr auto kMainGrants = std::to_array<std::string_view>(
    {"core:default", "core:window:allow-center", "core:window:allow-close", "core:window:allow-hide",
     "core:window:allow-show", "core:window:allow-maximize", "core:window:allow-minimize",
     "core:window:allow-unmaximize", "shell:allow-open", "updater:default"});

// clang-format on

}  // namespace

// Returns a span over the static table, so callers may keep it without copying.
std::span<const ManifestEntry> host_command_manifests() { return kManifests; }

std::span<const std::string_view> main_capability_grants() { return kMainGrants; }

}  // namespace tallyvane::config
