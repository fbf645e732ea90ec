/*
 * Answers the page's window and web-view commands for one WebWindow by reading or changing its GTK
 * window through GTK and GDK calls. run_window_command reads the widget, display, scale factor and
 * GDK state once, then switches on the command. Each case returns JSON text, or the text "null"
 * for commands that only act, or an error string. Sizes and positions leave multiplied by a scale
 * factor, and monitor_from_point divides its input by the window's factor. The current, primary,
 * available and from-point monitor commands all describe monitors through monitor_json.
 */
#include "platform/webview/web_window.h"

namespace tallyvane::webview {

namespace {

using nlohmann::json;

// Error texts, returned as the unexpected side of app::Reply.
constexpr std::string_view kNoMonitor = "No monitor found";
constexpr std::string_view kNotAWindowCommand = "Not a window command";
constexpr std::string_view kBadPoint = "monitor_from_point needs numbers x and y";

// Sizes and positions go to the page in physical pixels, as the page's host
// API expects; the scale factor turns them back into logical ones.
json size_json(int width, int height, int scale) { return {{"width", width * scale}, {"height", height * scale}}; }
json position_json(int x, int y, int scale) { return {{"x", x * scale}, {"y", y * scale}}; }

// A null monitor becomes JSON null, so the current and primary monitor commands answer null when
// GDK finds none. Geometry and work area are scaled by the monitor's own factor, not the window's:
// a geometry 1920 wide at scale 2 goes out as width 3840.
json monitor_json(GdkMonitor* monitor) {
  if (monitor == nullptr) return nullptr;
  GdkRectangle geometry;
  GdkRectangle work_area;
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &work_area);
  int scale = gdk_monitor_get_scale_factor(monitor);
  // The model may be absent; the name is then JSON null rather than an empty string.
  const char* model = gdk_monitor_get_model(monitor);
  return {{"name", model ? json(model) : json(nullptr)},
          {"size", size_json(geometry.width, geometry.height, scale)},
          {"position", position_json(geometry.x, geometry.y, scale)},
          {"workArea",
           {{"position", position_json(work_area.x, work_area.y, scale)},
            {"size", size_json(work_area.width, work_area.height, scale)}}},
          {"scaleFactor", static_cast<double>(scale)}};
}

// Before the widget is realized there is no GdkWindow, so the state is 0 and the minimized,
// fullscreen and always-on-top queries answer false.
GdkWindowState window_state(GtkWindow* window) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  return gdk ? gdk_window_get_state(gdk) : GdkWindowState(0);
}

GdkMonitor* window_monitor(GtkWindow* window) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  // Without a GdkWindow this falls back to the primary monitor, which may itself be null.
  return gdk ? gdk_display_get_monitor_at_window(display, gdk) : gdk_display_get_primary_monitor(display);
}

// Centers inside the work area, not the full geometry: with a work area at x 0 and 1920 wide, and
// a window 800 wide, x becomes 0 + 1120 / 2 = 560.
void center(GtkWindow* window) {
  GdkMonitor* monitor = window_monitor(window);
  if (monitor == nullptr) return;
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  int width = 0;
  int height = 0;
  gtk_window_get_size(window, &width, &height);
  gtk_window_move(window, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
}

// Dark when either the prefer-dark setting is on or the theme's name ends in "-dark".
bool prefers_dark(GtkWidget* widget) {
  GtkSettings* settings = gtk_widget_get_settings(widget);
  gboolean dark = FALSE;
  char* theme = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, "gtk-theme-name", &theme, nullptr);
  bool named_dark = theme != nullptr && g_str_has_suffix(theme, "-dark");
  // g_object_get hands back its own copy of the theme name, which must be freed here.
  g_free(theme);
  return dark || named_dark;
}

// done answers commands that have no value; answer serializes any JSON value into the reply text.
app::Reply done() { return std::string("null"); }
app::Reply answer(const json& value) { return value.dump(); }

}  // namespace

app::Reply run_window_command(HostCommand command, WebWindow& web_window, const json& args) {
  GtkWindow* window = web_window.window();
  GtkWidget* widget = GTK_WIDGET(window);
  GdkDisplay* display = gtk_widget_get_display(widget);
  // Scale and state are read once before the switch; cases that change the window do not read them
  // again.
  int scale = gtk_widget_get_scale_factor(widget);
  GdkWindowState state = window_state(window);

  switch (command) {
    case HostCommand::kWindowTitle:
      return answer(gtk_window_get_title(window) ? gtk_window_get_title(window) : "");
    case HostCommand::kWindowClose:
      // Closed from the main loop, after the page has its answer.
      g_idle_add_once([](gpointer data) { gtk_window_close(GTK_WINDOW(data)); }, window);
      return done();
    case HostCommand::kWindowMinimize:
      gtk_window_iconify(window);
      return done();
    case HostCommand::kWindowMaximize:
      gtk_window_maximize(window);
      return done();
    case HostCommand::kWindowUnmaximize:
      gtk_window_unmaximize(window);
      return done();
    case HostCommand::kWindowToggleMaximize:
      // Only resizable windows are toggled; others are left as they are and still answer null.
      if (gtk_window_get_resizable(window)) {
        gtk_window_is_maximized(window) ? gtk_window_unmaximize(window) : gtk_window_maximize(window);
      }
      return done();
    case HostCommand::kWindowShow:
      gtk_widget_show(widget);
      // Showing alone does not raise the window; present also asks for it to come to the front.
      gtk_window_present(window);
      return done();
    case HostCommand::kWindowHide:
      gtk_widget_hide(widget);
      return done();
    case HostCommand::kWindowCenter:
      center(window);
      return done();
    case HostCommand::kWindowIsMaximized:
      return answer(static_cast<bool>(gtk_window_is_maximized(window)));
    case HostCommand::kWindowIsMinimized:
      return answer((state & GDK_WINDOW_STATE_ICONIFIED) != 0);
    case HostCommand::kWindowIsVisible:
      return answer(static_cast<bool>(gtk_widget_get_visible(widget)));
    case HostCommand::kWindowIsFocused:
      return answer(static_cast<bool>(gtk_window_is_active(window)));
    case HostCommand::kWindowIsDecorated:
      return answer(static_cast<bool>(gtk_window_get_decorated(window)));
    case HostCommand::kWindowIsResizable:
    // Maximizable is answered by resizability, and minimizable is always true.
    case HostCommand::kWindowIsMaximizable:
      return answer(static_cast<bool>(gtk_window_get_resizable(window)));
    case HostCommand::kWindowIsMinimizable:
      return answer(true);
    case HostCommand::kWindowIsClosable:
      return answer(static_cast<bool>(gtk_window_get_deletable(window)));
    case HostCommand::kWindowIsEnabled:
      return answer(static_cast<bool>(gtk_widget_is_sensitive(widget)));
    case HostCommand::kWindowIsFullscreen:
      return answer((state & GDK_WINDOW_STATE_FULLSCREEN) != 0);
    case HostCommand::kWindowIsAlwaysOnTop:
      return answer((state & GDK_WINDOW_STATE_ABOVE) != 0);
    case HostCommand::kWindowInnerSize: {
      int width = 0;
      int height = 0;
      gtk_window_get_size(window, &width, &height);
      return answer(size_json(width, height, scale));
    }
    case HostCommand::kWindowOuterSize:
    case HostCommand::kWindowOuterPosition: {
      GdkRectangle frame{};
      // Without a GdkWindow the frame stays zeroed, so outer size and position read as 0.
      if (GdkWindow* gdk = gtk_widget_get_window(widget)) gdk_window_get_frame_extents(gdk, &frame);
      return answer(command == HostCommand::kWindowOuterSize ? size_json(frame.width, frame.height, scale)
                                                             : position_json(frame.x, frame.y, scale));
    }
    case HostCommand::kWindowInnerPosition: {
      int x = 0;
      int y = 0;
      // The origin is the client area's position in root-window coordinates, and it stays 0,0 when
      // the widget is not realized.
      if (GdkWindow* gdk = gtk_widget_get_window(widget)) gdk_window_get_origin(gdk, &x, &y);
      return answer(position_json(x, y, scale));
    }
    case HostCommand::kWindowScaleFactor:
      return answer(static_cast<double>(scale));
    case HostCommand::kWindowTheme:
      return answer(prefers_dark(widget) ? "dark" : "light");
    case HostCommand::kWindowGetAll: {
      json labels = json::array();
      // Entries whose window() is null are left out of the list.
      for (const auto& other : web_window.host().windows)
        if (other->window() != nullptr) labels.push_back(other->label());
      return answer(labels);
    }
    case HostCommand::kWindowCurrentMonitor:
      return answer(monitor_json(window_monitor(window)));
    case HostCommand::kWindowPrimaryMonitor:
      return answer(monitor_json(gdk_display_get_primary_monitor(display)));
    case HostCommand::kWindowAvailableMonitors: {
      json monitors = json::array();
      for (int i = 0; i < gdk_display_get_n_monitors(display); ++i)
        monitors.push_back(monitor_json(gdk_display_get_monitor(display, i)));
      return answer(monitors);
    }
    case HostCommand::kWindowCursorPosition: {
      GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
      int x = 0;
      int y = 0;
      // The pointer position is scaled by this window's factor, not by that of the monitor under
      // it.
      if (pointer != nullptr) gdk_device_get_position(pointer, nullptr, &x, &y);
      return answer(position_json(x, y, scale));
    }
    case HostCommand::kWindowMonitorFromPoint: {
      // args must be an object with numeric x and y; anything else fails with kBadPoint.
      auto x = args.is_object() ? args.find("x") : args.end();
      auto y = args.is_object() ? args.find("y") : args.end();
      if (x == args.end() || y == args.end() || !x->is_number() || !y->is_number())
        return std::unexpected(std::string(kBadPoint));
      // Physical pixels are turned back into logical ones by integer division: x 3001 at scale 2
      // becomes 1500.
      GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, x->get<int>() / scale, y->get<int>() / scale);
      return monitor ? answer(monitor_json(monitor)) : std::unexpected(std::string(kNoMonitor));
    }
    case HostCommand::kWebViewGetAll: {
      json views = json::array();
      for (const auto& other : web_window.host().windows)
        if (other->window() != nullptr) views.push_back({{"label", other->label()}, {"windowLabel", other->label()}});
      return answer(views);
    }
    case HostCommand::kWebViewSize: {
      GtkAllocation allocation;
      // The allocation is relative to the view's parent widget, not to the screen.
      gtk_widget_get_allocation(GTK_WIDGET(web_window.view()), &allocation);
      return answer(size_json(allocation.width, allocation.height, scale));
    }
    case HostCommand::kWebViewPosition: {
      GtkAllocation allocation;
      gtk_widget_get_allocation(GTK_WIDGET(web_window.view()), &allocation);
      return answer(position_json(allocation.x, allocation.y, scale));
    }
    default:
      // The application and shell commands never reach the window.
      return std::unexpected(std::string(kNotAWindowCommand));
  }
}

}  // namespace tallyvane::webview
