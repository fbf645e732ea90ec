#pragma once

#include <chrono>
#include <future>
#include <string>
#include <utility>

#include "platform/app/application.h"

namespace tallyvane::app {

// Offers one call to `application` as the window would and waits for its
// answer. For tests and tools: a call that is never answered gives an error
// after `limit` instead of hanging.
inline Reply call_and_wait(Application& application, std::string name, nlohmann::json args,
                           std::chrono::seconds limit = std::chrono::seconds(120)) {
  auto answered = std::make_shared<std::promise<Reply>>();
  auto future = answered->get_future();
  application.handle_call(
      Call{.name = std::move(name),
           .args = std::move(args),
           .reply = ReplyChannel([answered](Reply reply) { answered->set_value(std::move(reply)); }),
           .app = application.handle()});
  if (future.wait_for(limit) != std::future_status::ready) return std::unexpected(std::string("no answer in time"));
  return future.get();
}

}  // namespace tallyvane::app
