/*
 * Implements the application object, its builder and the handle's forwarding. The builder gathers
 * a setup hook, a command handler and facilities. build moves them into a new Application and
 * initialises the facilities, returning the first failure in place of the application. AppHandle
 * methods forward to the Application pointer they hold. Managed state is a map keyed by type under
 * a shared mutex, so lookups can run together while a registration runs alone; facilities are
 * found by their dynamic type.
 */
#include "platform/app/application.h"

#include <fmt/format.h>

namespace tallyvane::app {

const config::AppContext& AppHandle::context() const { return app_->context(); }
void* AppHandle::find_state(std::type_index type) const { return app_->find_state(type); }
bool AppHandle::add_state(std::type_index type, std::shared_ptr<void> value) const {
  return app_->add_state(type, std::move(value));
}
void* AppHandle::find_facility(std::type_index type) const { return app_->find_facility(type); }

Application::Application(config::AppContext context, SetupHook setup, CommandHandler handler,
                         std::vector<std::shared_ptr<Facility>> facilities)
    : context_(std::move(context)),
      setup_(std::move(setup)),
      handler_(std::move(handler)),
      facilities_(std::move(facilities)) {}

std::expected<void, std::string> Application::run_setup() { return setup_(handle()); }

void Application::handle_call(Call call) {
  // A handler that returns false has left the call untouched, so its reply channel is still
  // unanswered and can carry the rejection.
  if (handler_(call)) return;
  call.reply.send(std::unexpected(command_not_found(call.name)));
}

void* Application::find_state(std::type_index type) const {
  std::shared_lock guard(state_mutex_);
  auto found = states_.find(type);
  return found == states_.end() ? nullptr : found->second.get();
}

bool Application::add_state(std::type_index type, std::shared_ptr<void> value) {
  std::unique_lock guard(state_mutex_);
  // emplace keeps an existing entry: a second value of the same type is discarded and false is
  // returned.
  return states_.emplace(type, std::move(value)).second;
}

void* Application::find_facility(std::type_index type) const {
  for (const auto& facility : facilities_) {
    // typeid on the dereferenced pointer gives the dynamic type, so only the concrete class
    // matches, never a base class.
    if (std::type_index(typeid(*facility)) == type) return facility.get();
  }
  return nullptr;
}

std::expected<void, std::string> Application::initialize_facilities() {
  for (const auto& facility : facilities_) {
    // Stops at the first failure; the facilities after it are not initialised.
    if (auto result = facility->initialize(handle()); !result) return result;
  }
  return {};
}

Builder& Builder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

Builder& Builder::invoke_handler(CommandHandler handler) {
  handler_ = std::move(handler);
  return *this;
}

Builder& Builder::plugin(std::shared_ptr<Facility> facility) {
  facilities_.push_back(std::move(facility));
  return *this;
}

std::expected<std::unique_ptr<Application>, std::string> Builder::build(config::AppContext context) {
  auto app =
      std::make_unique<Application>(std::move(context), std::move(setup_), std::move(handler_), std::move(facilities_));
  if (auto initialized = app->initialize_facilities(); !initialized) return std::unexpected(initialized.error());
  return app;
}

std::string command_not_found(std::string_view name) { return fmt::format("Command {} not found", name); }

}  // namespace tallyvane::app
