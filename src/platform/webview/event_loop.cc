/*
 * Runs the GTK main loop that hosts the web view windows. run_event_loop starts preparing the
 * asset answers, then initializes GTK, builds a shared WebHost that the asset-scheme callback
 * reads, creates every configured window and runs the application's setup hook, ending the process
 * with exit code 101 if any step fails. serve_asset_request answers each request on the asset
 * scheme from the prepared table.
 */
#include "platform/webview/event_loop.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>

#include "platform/log/log.h"
#include "platform/webview/asset_protocol.h"
#include "platform/webview/origin.h"
#include "platform/webview/web_window.h"

namespace tallyvane::webview {

namespace {

constexpr int kSetupFailureExitCode = 101;
constexpr std::string_view kSetupFailed = "Failed to setup app: {}\n";
constexpr std::string_view kNoDisplay = "cannot open the display";

// Flushes the stdio buffers by hand because std::_Exit skips destructors, atexit handlers and
// stream flushing.
[[noreturn]] void end_process(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  // Detached command tasks may still be inside a download or a pause; the
  // process ends with the window and does not wait for them.
  std::_Exit(code);
}

[[noreturn]] void setup_failed(std::string_view reason) {
  logging::print(kSetupFailed, reason);
  end_process(kSetupFailureExitCode);
}

void serve_asset_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto& host = *static_cast<const WebHost*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // A function-local static, so it is never `missing_` and holds() reports true; its empty body
  // lasts as long as the process and can be wrapped without copying.
  static const AssetResponse kNotOurs{
      .status = 404, .content_type = "text/plain", .body = {}, .content_security_policy = {}};
  // Only requests that is_app_page accepts for the host's origin reach the table; any other URI on
  // the scheme gets the plain 404 above.
  const AssetResponse& answer =
      is_app_page(uri, host.origin) ? host.assets->find(webkit_uri_scheme_request_get_path(request)) : kNotOurs;

  // The table's answers live as long as the process, so the web view reads
  // them in place; any other answer is replaced by the next one and is copied.
  GBytes* bytes = host.assets->holds(answer) ? g_bytes_new_static(answer.body.data(), answer.body.size())
                                             : g_bytes_new(answer.body.data(), answer.body.size());
  // The stream and response each hold their own references, so the three unrefs at the end release
  // only this function's, and the body stays alive until the web view has read it.
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, answer.content_type.c_str());
  // The policy header is added only when the answer has one, which serve_asset gives to HTML pages
  // only.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  if (answer.content_security_policy)
    soup_message_headers_append(headers, "Content-Security-Policy", answer.content_security_policy->c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// Passes `host` as user data with no destroy notify; this is sound only because the host is never
// freed.
WebKitWebContext* make_web_context(WebHost& host) {
  WebKitWebContext* web_context = webkit_web_context_new();
  std::string scheme(kAssetScheme);
  webkit_web_context_register_uri_scheme(web_context, scheme.c_str(), serve_asset_request, &host, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  // Marking the scheme secure and CORS-enabled lets the page run under it as a secure origin.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  return web_context;
}

}  // namespace

void run_event_loop(std::unique_ptr<app::Application> application) {
  const auto& context = application->context();
  // Created before GTK starts so that preparing the assets on its own thread overlaps display
  // set-up; the reference into the application's context stays valid because the application is
  // released below and never deleted.
  auto* assets = new PreparedAssets(context.assets, context.config.content_security_policy);
  // With no display there is no window to serve, so the process ends with the set-up failure code.
  if (!gtk_init_check(nullptr, nullptr)) setup_failed(kNoDisplay);

  // Shared by callbacks until the process ends; never torn down.
  auto* host = new WebHost{.application = application.release(),
                           .web_context = nullptr,
                           .assets = assets,
                           .origin = {},
                           .token = new_ipc_token(),
                           .windows = {},
                           .open_windows = 0};
  // Set before the web context registers the scheme, because serve_asset_request reads
  // host->origin on every request.
  host->origin = app_origin(host->application->context().config);
  host->web_context = make_web_context(*host);

  for (const auto& config : host->application->context().config.windows) {
    auto window = WebWindow::create(*host, config);
    // The first window that fails to build ends the process with its error; the windows before it
    // are not torn down.
    if (!window) setup_failed(window.error());
    host->windows.push_back(std::move(*window));
  }
  if (auto setup = host->application->run_setup(); !setup) setup_failed(setup.error());

  // When no window counts as open after setup, the loop is skipped and the process ends at once
  // with success.
  if (host->open_windows > 0) gtk_main();
  end_process(EXIT_SUCCESS);
}

}  // namespace tallyvane::webview
