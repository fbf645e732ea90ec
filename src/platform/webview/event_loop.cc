#include "platform/webview/event_loop.h"

#include <cstdlib>
#include <fmt/core.h>

namespace tallyvane::webview {

// FIXME: placeholder until the GTK/WebKitGTK layer lands.
void run_event_loop(std::unique_ptr<app::Application> application) {
  if (auto setup = application->run_setup(); !setup) {
    fmt::print(stderr, "Failed to setup app: {}\n", setup.error());
    std::exit(101);
  }
  std::exit(0);
}

}  // namespace tallyvane::webview
