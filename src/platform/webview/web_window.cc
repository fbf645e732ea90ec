/*
 * Builds a GTK top-level window holding a WebKit view and routes the page's commands. `create`
 * sets up the window and icon, then a content manager carrying the bridge and the optional global
 * API scripts, then the view and its signals. It loads the first address and counts the window as
 * open on the host. `on_message` checks each page message and passes it to `handle`, which sends
 * program commands to the application and host commands through routing, permission and
 * target-window checks. `on_destroy` clears the widget pointers so later callbacks answer with
 * errors or do nothing, and it ends the GTK main loop when the last window closes.
 */
#include "platform/webview/web_window.h"

#include <fmt/format.h>

#include "platform/shell/shell_facility.h"
#include "platform/webview/origin.h"
#include "platform/webview/page_reply.h"
#include "platform/webview/reload_keys.h"

namespace tallyvane::webview {

namespace {

// Sent when the page posts something other than a string, or the view is already gone.
constexpr std::string_view kNotAText = "Malformed IPC message: not a text";
constexpr std::string_view kNoShell =
    "Command plugin:shell|open is not available: the shell facility is not registered";

// Wraps the raw RGBA icon bytes without copying, so they must stay valid while the pixbuf uses
// them; each row is side × 4 bytes.
GdkPixbuf* icon_pixbuf(config::WindowIcon icon) {
  GBytes* bytes = g_bytes_new_static(icon.data(), icon.size());
  constexpr int kSide = static_cast<int>(config::kWindowIconSide);
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, kSide, kSide, kSide * 4);
  g_bytes_unref(bytes);
  return pixbuf;
}

// Our scripts go into top frames only: nested frames get neither the
// command channel nor the host API.
void add_script(WebKitUserContentManager* manager, const char* source) {
  // Injected at document start, so the bridge is defined before any page script can run.
  WebKitUserScript* script = webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

}  // namespace

std::expected<std::unique_ptr<WebWindow>, std::string> WebWindow::create(WebHost& host,
                                                                         const config::WindowConfig& config) {
  const auto& context = host.application->context();
  // Created before the widgets so signal handlers can get its pointer; an early return destroys
  // it.
  std::unique_ptr<WebWindow> self(new WebWindow(host, config.label));

  self->window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  if (self->window_ == nullptr) return std::unexpected(fmt::format("cannot create the window {}", config.label));
  gtk_window_set_title(self->window_, config.title.c_str());
  gtk_window_set_default_size(self->window_, static_cast<int>(config.width), static_cast<int>(config.height));
  // Geometry hints are set only when a minimum is configured.
  if (config.min_width > 0 || config.min_height > 0) {
    GdkGeometry hints{};
    hints.min_width = static_cast<int>(config.min_width);
    hints.min_height = static_cast<int>(config.min_height);
    gtk_window_set_geometry_hints(self->window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  // A null pixbuf leaves the window without an icon.
  if (GdkPixbuf* icon = icon_pixbuf(context.default_window_icon)) {
    gtk_window_set_icon(self->window_, icon);
    g_object_unref(icon);
  }

  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  // The detailed signal name ties the handler to this message handler only.
  std::string signal = fmt::format("script-message-with-reply-received::{}", kIpcHandlerName);
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_message), self.get());
  // A null world name registers the handler in the default script world, where the bridge runs.
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(
          manager, std::string(kIpcHandlerName).c_str(), nullptr))
    return std::unexpected(std::string("cannot register the command channel"));
  // The bridge is added first, so it runs before the global API scripts.
  add_script(manager, ipc_bridge_script(host.token).c_str());
  if (context.config.inject_global_api) {
    for (std::string_view script : context.global_api_scripts) {
      // Empty scripts are skipped.
      if (!script.empty()) add_script(manager, std::string(script).c_str());
    }
  }

  // The view shares the host's web context.
  self->view_ = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", host.web_context, "user-content-manager", manager, nullptr));
  // The view now holds the manager, so this reference is dropped.
  g_object_unref(manager);
  g_signal_connect(self->view_, "decide-policy", G_CALLBACK(on_decide_policy), self.get());
  gtk_container_add(GTK_CONTAINER(self->window_), GTK_WIDGET(self->view_));
  // On the window, so that the keys reload before the web view hands them to
  // the page, whatever holds the focus inside it.
  g_signal_connect(self->window_, "key-press-event", G_CALLBACK(on_key_press), self.get());
  g_signal_connect(self->window_, "destroy", G_CALLBACK(on_destroy), self.get());

  webkit_web_view_load_uri(self->view_, window_url(context.config, config).c_str());
  gtk_widget_show_all(GTK_WIDGET(self->window_));
  // Counted here and decremented in `on_destroy`, which quits on zero.
  ++host.open_windows;
  return self;
}

gboolean WebWindow::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                               gpointer data) {
  // The pointer registered at connect time, so the WebWindow must live as long as its widgets'
  // signals.
  auto& self = *static_cast<WebWindow*>(data);
  // The channel is made first, so every path below answers the page exactly once.
  auto channel = page_reply_channel(reply, jsc_value_get_context(value));
  if (self.view_ == nullptr || !jsc_value_is_string(value)) {
    channel.send(std::unexpected(std::string(kNotAText)));
    return TRUE;
  }
  char* text = jsc_value_to_string(value);
  const char* page = webkit_web_view_get_uri(self.view_);
  // A missing page address becomes "", which has no origin and is refused.
  auto request = accept_ipc_message(text, self.host_.token, {.page_uri = page ? page : "", .window_label = self.label_},
                                    self.host_.origin);
  // The request holds its own copies, so the text can be freed now.
  g_free(text);
  if (!request) {
    channel.send(std::unexpected(request.error()));
    return TRUE;
  }
  self.handle(std::move(*request), std::move(channel));
  return TRUE;
}

gboolean WebWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer data) {
  auto& self = *static_cast<WebWindow*>(data);
  // Other decisions, such as responses, get WebKit's default handling.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  // The program opens no second window; links leave only through shell open.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // Navigation stays on the application's origin; any other target, about:blank included, is
  // ignored.
  auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // A null target is ignored as well.
  if (target != nullptr && is_app_page(target, self.host_.origin)) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

// WebKitGTK binds no reload key of its own. A reload loads the page afresh
// with the scripts injected anew; answers still due to the old page are
// dropped by the web view, as after a reload from its context menu.
gboolean WebWindow::on_key_press(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto& self = *static_cast<WebWindow*>(data);
  // Returning FALSE passes the key on to the view and the page.
  if (self.view_ == nullptr || !is_reload_key(event->keyval, static_cast<GdkModifierType>(event->state))) return FALSE;
  webkit_web_view_reload(self.view_);
  return TRUE;
}

void WebWindow::on_destroy(GtkWidget*, gpointer data) {
  auto& self = *static_cast<WebWindow*>(data);
  // Cleared so later callbacks for this window see it closed.
  self.window_ = nullptr;
  self.view_ = nullptr;
  if (--self.host_.open_windows == 0) gtk_main_quit();
}

void WebWindow::handle(IpcRequest request, app::ReplyChannel reply) {
  app::Application& application = *host_.application;
  // Program commands go to the application; anything `is_host_command` accepts is routed here.
  if (!is_host_command(request.cmd)) {
    // The program's own commands: the handler moves the call into a task
    // and returns at once, so no command work runs on this thread.
    application.handle_call(app::Call{.name = std::move(request.cmd),
                                      .args = std::move(request.args),
                                      .reply = std::move(reply),
                                      .app = application.handle()});
    return;
  }
  // Routing uses this window's label and the permissions; a refusal text goes back to the page.
  auto command = route_host_command(request.cmd, label_, application.context().permissions);
  if (!command) {
    reply.send(std::unexpected(command.error()));
    return;
  }
  run_host_command(*command, request.args, std::move(reply));
}

void WebWindow::run_host_command(HostCommand command, const nlohmann::json& args, app::ReplyChannel reply) {
  app::Application& application = *host_.application;
  // Commands the application context can answer directly are settled first.
  if (auto answer = answer_app_command(command, application.context())) {
    reply.send(std::move(*answer));
    return;
  }
  switch (command) {
    case HostCommand::kAppHostVersion:  // the WebKitGTK release this layer runs on
      // The major, minor and micro version, sent as a JSON string.
      reply.send(nlohmann::json(fmt::format("{}.{}.{}", webkit_get_major_version(), webkit_get_minor_version(),
                                            webkit_get_micro_version()))
                     .dump());
      return;
    case HostCommand::kShellOpen: {
      auto* shell = application.handle().facility<shell::ShellFacility>();
      if (shell == nullptr) {
        reply.send(std::unexpected(std::string(kNoShell)));
        return;
      }
      // Held by a shared pointer, so every copy of the callback sends through this one channel.
      auto channel = std::make_shared<app::ReplyChannel>(std::move(reply));
      shell->open(args, [channel](app::Reply answer) { channel->send(std::move(answer)); });
      return;
    }
    default:
      break;
  }
  // The remaining commands act on a window; the arguments must name this one.
  if (auto target = check_target_window(args, label_); !target) {
    reply.send(std::unexpected(target.error()));
    return;
  }
  // The window was destroyed while the page could still send.
  if (window_ == nullptr) {
    reply.send(std::unexpected(fmt::format("Window {} is closed", label_)));
    return;
  }
  reply.send(run_window_command(command, *this, args));
}

}  // namespace tallyvane::webview
