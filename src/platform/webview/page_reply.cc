#include "platform/webview/page_reply.h"

#include <atomic>
#include <memory>

namespace tallyvane::webview {

namespace {

// The page's side of one call; its GObjects are only touched on the main thread.
struct PendingReply {
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* js_context)
      : reply(webkit_script_message_reply_ref(reply)), js_context(JSC_CONTEXT(g_object_ref(js_context))) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  ~PendingReply() {
    webkit_script_message_reply_unref(reply);
    g_object_unref(js_context);
  }

  WebKitScriptMessageReply* reply;
  JSCContext* js_context;
};

struct Delivery {
  std::unique_ptr<PendingReply> pending;
  app::Reply answer;
};

gboolean deliver(gpointer data) {
  auto& delivery = *static_cast<Delivery*>(data);
  if (delivery.answer) {
    JSCValue* text = jsc_value_new_string(delivery.pending->js_context, delivery.answer->c_str());
    webkit_script_message_reply_return_value(delivery.pending->reply, text);
    g_object_unref(text);
  } else {
    webkit_script_message_reply_return_error_message(delivery.pending->reply, delivery.answer.error().c_str());
  }
  return G_SOURCE_REMOVE;
}

void discard(gpointer data) { delete static_cast<Delivery*>(data); }

// Hands the pending reply over to the main thread exactly once, from the one
// call of the channel's sink.
struct Handover {
  std::atomic<PendingReply*> pending;
  ~Handover() { delete pending.exchange(nullptr); }
};

}  // namespace

app::ReplyChannel page_reply_channel(WebKitScriptMessageReply* reply, JSCContext* js_context) {
  auto handover = std::make_shared<Handover>(new PendingReply(reply, js_context));
  return app::ReplyChannel([handover](app::Reply answer) {
    std::unique_ptr<PendingReply> pending(handover->pending.exchange(nullptr));
    if (!pending) return;
    auto* delivery = new Delivery{.pending = std::move(pending), .answer = std::move(answer)};
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, deliver, delivery, discard);
  });
}

}  // namespace tallyvane::webview
