#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "config/app_context.h"
#include "platform/app/application.h"
#include "platform/webview/asset_protocol.h"
#include "platform/webview/host_commands.h"
#include "platform/webview/ipc.h"

namespace tallyvane::webview {

class WebWindow;

// What every window of the run shares. Lives until the process ends; GTK
// objects are used on the main thread only.
struct WebHost {
  app::Application* application = nullptr;
  WebKitWebContext* web_context = nullptr;
  PreparedAssets* assets = nullptr;  // the page's answers, prepared beside the set-up
  std::string origin;                // the page's own origin
  std::string token;                 // the command channel's secret of this run
  std::vector<std::unique_ptr<WebWindow>> windows;
  int open_windows = 0;
};

// One configured window with its web view, its command channel and the
// navigation guard that keeps it on the page's own origin.
class WebWindow {
 public:
  static std::expected<std::unique_ptr<WebWindow>, std::string> create(WebHost& host,
                                                                       const config::WindowConfig& config);
  WebWindow(const WebWindow&) = delete;
  WebWindow& operator=(const WebWindow&) = delete;

  const std::string& label() const { return label_; }
  GtkWindow* window() const { return window_; }
  WebKitWebView* view() const { return view_; }
  WebHost& host() const { return host_; }

 private:
  WebWindow(WebHost& host, std::string label) : host_(host), label_(std::move(label)) {}

  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);
  static gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);

  void handle(IpcRequest request, app::ReplyChannel reply);
  void run_host_command(HostCommand command, const nlohmann::json& args, app::ReplyChannel reply);

  WebHost& host_;
  std::string label_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
};

// Carries out a window or web-view command on `window`; the JSON answer or the
// reason it failed.
app::Reply run_window_command(HostCommand command, WebWindow& window, const nlohmann::json& args);

}  // namespace tallyvane::webview
