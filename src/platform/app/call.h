#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "platform/app/app_handle.h"

namespace tallyvane::app {

// What one call answers: the result as JSON text, or a message text that
// rejects the page's promise.
using Reply = std::expected<std::string, std::string>;

// The way back to the page for one call. It is answered exactly once; the
// facility delivers the answer to the page on the main thread, whatever
// thread calls `send`. A channel dropped unanswered answers with an error so
// the page's promise never hangs.
class ReplyChannel {
 public:
  using Sink = std::function<void(Reply)>;

  ReplyChannel() = default;
  explicit ReplyChannel(Sink sink) : sink_(std::make_unique<Sink>(std::move(sink))) {}
  ReplyChannel(ReplyChannel&&) noexcept = default;
  ReplyChannel& operator=(ReplyChannel&& other) noexcept {
    if (this != &other) {
      drop();
      sink_ = std::move(other.sink_);
    }
    return *this;
  }
  ~ReplyChannel() { drop(); }

  void send(Reply reply) {
    if (!sink_) return;
    auto sink = std::move(sink_);
    (*sink)(std::move(reply));
  }

  bool answered() const { return !sink_; }

 private:
  void drop() {
    if (sink_) send(std::unexpected(std::string("the call was dropped without an answer")));
  }
  std::unique_ptr<Sink> sink_;
};

// One call from the page, as the facility hands it to the command handler.
struct Call {
  std::string name;
  nlohmann::json args;  // as the page sent it
  ReplyChannel reply;
  AppHandle app;
};

}  // namespace tallyvane::app
