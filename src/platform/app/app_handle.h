#pragma once

#include <memory>
#include <typeindex>
#include <typeinfo>

namespace tallyvane::config {
struct AppContext;
}

namespace tallyvane::app {

class Application;

// A cheap, copyable reference to the running application. It is valid for the
// whole life of the process, from any thread.
class AppHandle {
 public:
  AppHandle() = default;
  explicit AppHandle(Application* app) : app_(app) {}

  const config::AppContext& context() const;

  // The managed state of type T, or nullptr when none was registered.
  template <typename T>
  T* state() const {
    return static_cast<T*>(find_state(typeid(T)));
  }
  // Registers `value` as the one managed state of its type; a second value of
  // the same type is ignored (false).
  template <typename T>
  bool manage(std::shared_ptr<T> value) const {
    return add_state(typeid(T), std::move(value));
  }

  // The registered facility of type T, or nullptr when none was registered.
  template <typename T>
  T* facility() const {
    return static_cast<T*>(find_facility(typeid(T)));
  }

  Application* application() const { return app_; }

 private:
  void* find_state(std::type_index type) const;
  bool add_state(std::type_index type, std::shared_ptr<void> value) const;
  void* find_facility(std::type_index type) const;

  Application* app_ = nullptr;
};

}  // namespace tallyvane::app
