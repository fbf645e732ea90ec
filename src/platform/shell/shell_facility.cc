/*
 * Checks an address to open and hands it to the desktop's default handler through GIO. open_target
 * accepts only a non-empty string "path", with no non-null "with", that GUri parses as http, https
 * or mailto, with a host for all but mailto. It returns GUri's string form of the address, or an
 * error message. ShellFacility::open launches that address asynchronously and reports the outcome
 * to done once, from launched.
 */
#include "platform/shell/shell_facility.h"

#include <fmt/format.h>
#include <gio/gio.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

namespace tallyvane::shell {

namespace {

constexpr std::string_view kNoAddress = "Failed to open: no address given";
constexpr std::string_view kNotAllowed = "Failed to open {}: only http, https and mailto addresses are opened";
constexpr std::string_view kWithProgram = "Failed to open {}: opening with a chosen program is not allowed";
constexpr std::string_view kLaunchFailed = "Failed to open {}: {}";

constexpr std::array<std::string_view, 3> kOpenableSchemes = {"http", "https", "mailto"};

struct UriDeleter {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};

struct Launch {
  std::string target;
  // Called exactly once, either with the success reply "null" or with an error message.
  std::function<void(app::Reply)> done;
};

void launched(GObject*, GAsyncResult* result, gpointer data) {
  // Takes ownership of the Launch allocated in ShellFacility::open, so it is deleted on both
  // return paths.
  std::unique_ptr<Launch> launch(static_cast<Launch*>(data));
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri_finish(result, &error)) {
    launch->done(std::string("null"));
    return;
  }
  // The message is copied into the reply before the GError is freed.
  launch->done(std::unexpected(fmt::format(kLaunchFailed, launch->target, error->message)));
  g_error_free(error);
}

}  // namespace

std::expected<std::string, std::string> open_target(const nlohmann::json& args) {
  // find is only valid on an object, so other JSON values are given end() and rejected.
  auto path = args.is_object() ? args.find("path") : args.end();
  if (!args.is_object() || path == args.end() || !path->is_string() || path->get_ref<const std::string&>().empty())
    return std::unexpected(std::string(kNoAddress));
  const auto& text = path->get_ref<const std::string&>();
  // A "with" key holding null counts as absent.
  if (auto with = args.find("with"); with != args.end() && !with->is_null())
    return std::unexpected(fmt::format(kWithProgram, text));

  // Blanks and control characters never belong in an address; a handler
  // might split or cut the address at them.
  bool plain = std::ranges::none_of(text, [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
  // Text with blanks or control characters is never parsed and falls through to the not-allowed
  // error. G_URI_FLAGS_ENCODED keeps percent escapes as given.
  std::unique_ptr<GUri, UriDeleter> uri(plain ? g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED, nullptr) : nullptr);
  if (!uri) return std::unexpected(fmt::format(kNotAllowed, text));
  std::string_view scheme = g_uri_get_scheme(uri.get());
  bool openable = false;
  // Matching ignores case, so a scheme written HTTPS is accepted.
  for (auto allowed : kOpenableSchemes) openable = openable || g_ascii_strcasecmp(scheme.data(), allowed.data()) == 0;
  const char* host = g_uri_get_host(uri.get());
  // mailto addresses carry the recipient in the path, so they alone may have no host.
  bool needs_host = g_ascii_strcasecmp(scheme.data(), "mailto") != 0;
  if (!openable || (needs_host && (host == nullptr || *host == '\0')))
    return std::unexpected(fmt::format(kNotAllowed, text));
  // The launched address is GUri's serialisation, not the caller's text.
  char* normalised = g_uri_to_string(uri.get());
  std::string target(normalised);
  g_free(normalised);
  return target;
}

void ShellFacility::open(const nlohmann::json& args, std::function<void(app::Reply)> done) {
  auto target = open_target(args);
  if (!target) {
    done(std::unexpected(target.error()));
    return;
  }
  // Launch keeps the target string alive until the asynchronous launch completes.
  auto* launch = new Launch{.target = *target, .done = std::move(done)};
  g_app_info_launch_default_for_uri_async(launch->target.c_str(), nullptr, nullptr, launched, launch);
}

}  // namespace tallyvane::shell
