#pragma once

#include <sys/types.h>

#include <expected>
#include <string>
#include <utility>

// The one virtual display of the tests and benchmarks that need a real window.
namespace tallyvane::test_support {

// An X server (Xvfb, one 1600x1000 screen at 24 bits, no TCP, never reset)
// that belongs to its owner alone. The server picks a free display number
// itself and tells it only once it accepts connections, so no one else can
// race for the number and a client started right after `start` is never
// refused. The number is free in this network namespace (the server's
// abstract socket, which clients try first, is what it holds; it makes no
// lock file), so the programs of a case run in the namespace their display
// was started in. The object ends the server and waits for it, so its number
// and socket are free again when the object is gone; the server also ends
// when the thread that started it does.
class VirtualDisplay {
 public:
  // `server` is the program run as the X server: Xvfb on PATH. Only the
  // server's start is tried again (three tries in all); the error text says
  // what each try met, the server's own output among it.
  static std::expected<VirtualDisplay, std::string> start(const std::string& server = "Xvfb");

  VirtualDisplay(VirtualDisplay&& other) noexcept;
  VirtualDisplay& operator=(VirtualDisplay&&) = delete;
  VirtualDisplay(const VirtualDisplay&) = delete;
  ~VirtualDisplay();

  // The value for DISPLAY, ":N".
  const std::string& name() const { return name_; }
  pid_t server_pid() const { return pid_; }

 private:
  VirtualDisplay(pid_t pid, std::string name) : pid_(pid), name_(std::move(name)) {}

  pid_t pid_;
  std::string name_;
};

}  // namespace tallyvane::test_support
