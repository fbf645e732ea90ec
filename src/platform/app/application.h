#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "config/app_context.h"
#include "platform/app/app_handle.h"
#include "platform/app/call.h"

namespace tallyvane::app {

// A service registered with the application at start-up (the shell opener,
// the updater). Facilities are initialised in registration order when the
// application is built.
class Facility {
 public:
  virtual ~Facility() = default;
  virtual std::expected<void, std::string> initialize(AppHandle app) {
    (void)app;
    return {};
  }
};

using SetupHook = std::function<std::expected<void, std::string>(AppHandle)>;
// Takes the call when it handles it (true); leaves it untouched otherwise.
using CommandHandler = std::function<bool(Call&)>;

class Application {
 public:
  Application(config::AppContext context, SetupHook setup, CommandHandler handler,
              std::vector<std::shared_ptr<Facility>> facilities);
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  AppHandle handle() { return AppHandle(this); }
  const config::AppContext& context() const { return context_; }

  // Runs the setup hook; the event loop calls this once after the windows exist.
  std::expected<void, std::string> run_setup();

  // Offers a call that is not a host command to the command handler. The
  // facility rejects it with "Command {} not found" when nobody takes it.
  void handle_call(Call call);

  void* find_state(std::type_index type) const;
  bool add_state(std::type_index type, std::shared_ptr<void> value);
  void* find_facility(std::type_index type) const;

  std::expected<void, std::string> initialize_facilities();

 private:
  config::AppContext context_;
  SetupHook setup_;
  CommandHandler handler_;
  std::vector<std::shared_ptr<Facility>> facilities_;
  mutable std::shared_mutex state_mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

// Collects what the application is made of before it exists.
class Builder {
 public:
  Builder() = default;
  Builder& setup(SetupHook hook);
  Builder& invoke_handler(CommandHandler handler);
  Builder& plugin(std::shared_ptr<Facility> facility);

  // Builds the application around `context`; initialises the facilities.
  std::expected<std::unique_ptr<Application>, std::string> build(config::AppContext context);

 private:
  SetupHook setup_ = [](AppHandle) -> std::expected<void, std::string> { return {}; };
  CommandHandler handler_ = [](Call&) { return false; };
  std::vector<std::shared_ptr<Facility>> facilities_;
};

// Text with which an unhandled command name is rejected.
std::string command_not_found(std::string_view name);

}  // namespace tallyvane::app
