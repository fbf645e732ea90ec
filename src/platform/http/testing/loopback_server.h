#pragma once

#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace tallyvane::http {

// A cpp-httplib server on 127.0.0.1 at a free port, for tests. Routes are set
// on `server` before `start`; the destructor stops it and waits for it.
struct LoopbackServer {
  httplib::Server server;
  int port = 0;
  std::thread thread;

  void start() {
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::string url(const std::string& path = "") const { return "http://127.0.0.1:" + std::to_string(port) + path; }

  ~LoopbackServer() {
    server.stop();
    if (thread.joinable()) thread.join();
  }
};

}  // namespace tallyvane::http
