#pragma once

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read_until.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>

// A file server on 127.0.0.1 (the draw-result server, an installer's host)
// written on a bare socket, so that it can misbehave in the ways a real
// server or network does: a reset in the middle of a body, a body shorter
// than its declared length, and the like. One response per connection; the
// server closes it afterwards.
namespace tallyvane::faults {

enum class Fault {
  None,
  NotFound,      // 404, no body
  ServerError,   // 500, with the file as its body
  Redirect,      // 302 to `target`
  Truncated,     // declares more bytes than it sends, then closes
  ResetMidBody,  // sends half the body, then resets the connection
  ChunkedCut,    // chunked, ends without the last chunk
  Chunked,       // chunked and whole: no declared length
};

struct Route {
  std::string body;
  Fault fault = Fault::None;
  std::string target;  // where a redirect points
};

class DrawServer {
 public:
  DrawServer() {
    asio::co_spawn(io_, accept_loop(), asio::detached);
    thread_ = std::thread([this] { io_.run(); });
  }
  ~DrawServer() {
    io_.stop();
    thread_.join();
  }
  DrawServer(const DrawServer&) = delete;
  DrawServer& operator=(const DrawServer&) = delete;

  // Serves `route` at "/<file>"; every other path answers 404.
  void put(const std::string& file, Route route) {
    std::lock_guard lock(mutex_);
    routes_[file] = std::move(route);
  }
  // Serves `body` at "/<file>" as a sound server would.
  void put_file(const std::string& file, std::string body) {
    Route route;
    route.body = std::move(body);
    put(file, std::move(route));
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()); }
  int requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  asio::awaitable<void> accept_loop() {
    for (;;) {
      asio::ip::tcp::socket socket = co_await acceptor_.async_accept(asio::use_awaitable);
      asio::co_spawn(io_, answer(std::move(socket)), asio::detached);
    }
  }

  Route route_for(const std::string& head) {
    std::lock_guard lock(mutex_);
    ++requests_;
    // "GET /<file> HTTP/1.1"
    size_t start = head.find(' ') + 2;
    std::string file = head.substr(start, head.find(' ', start) - start);
    auto found = routes_.find(file);
    if (found != routes_.end()) return found->second;
    Route missing;
    missing.fault = Fault::NotFound;
    return missing;
  }

  static std::string head(std::string_view status, const std::string& fields) {
    return "HTTP/1.1 " + std::string(status) + "\r\nContent-Type: text/plain\r\nConnection: close\r\n" + fields +
           "\r\n";
  }
  static std::string length(size_t bytes) { return "Content-Length: " + std::to_string(bytes) + "\r\n"; }

  asio::awaitable<void> answer(asio::ip::tcp::socket socket) {
    try {
      std::string request;
      co_await asio::async_read_until(socket, asio::dynamic_buffer(request), "\r\n\r\n", asio::use_awaitable);
      Route route = route_for(request);
      const std::string& body = route.body;
      std::string out;
      switch (route.fault) {
        case Fault::None:
          out = head("200 OK", length(body.size())) + body;
          break;
        case Fault::NotFound:
          out = head("404 Not Found", length(0));
          break;
        case Fault::ServerError:
          out = head("500 Internal Server Error", length(body.size())) + body;
          break;
        case Fault::Redirect:
          out = head("302 Found", "Location: " + route.target + "\r\n" + length(0));
          break;
        case Fault::Truncated:
          out = head("200 OK", length(body.size() + 4096)) + body;
          break;
        case Fault::ResetMidBody:
          out = head("200 OK", length(body.size())) + body.substr(0, body.size() / 2);
          break;
        case Fault::ChunkedCut:
          out = head("200 OK", "Transfer-Encoding: chunked\r\n") + chunk(body);
          break;
        case Fault::Chunked:
          out = head("200 OK", "Transfer-Encoding: chunked\r\n") + chunk(body) + "0\r\n\r\n";
          break;
      }
      co_await asio::async_write(socket, asio::buffer(out), asio::use_awaitable);
      if (route.fault == Fault::ResetMidBody) {
        // Let the client take in the first half before the reset arrives.
        asio::steady_timer pause(io_, std::chrono::milliseconds(50));
        co_await pause.async_wait(asio::use_awaitable);
        socket.set_option(asio::socket_base::linger(true, 0));
        socket.close();
        co_return;
      }
      socket.shutdown(asio::ip::tcp::socket::shutdown_send);
      // Wait for the client to close its side before the socket goes.
      char sink[256];
      for (;;) co_await socket.async_read_some(asio::buffer(sink), asio::use_awaitable);
    } catch (const std::exception&) {
    }
  }

  static std::string chunk(const std::string& body) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", body.size());
    return size + body + "\r\n";
  }

  asio::io_context io_;
  asio::ip::tcp::acceptor acceptor_{io_, {asio::ip::make_address("127.0.0.1"), 0}};
  std::thread thread_;
  std::mutex mutex_;
  std::map<std::string, Route> routes_;
  int requests_ = 0;
};

}  // namespace tallyvane::faults
