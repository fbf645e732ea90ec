/*
 * Turns a command's answer into the JavaScript value that settles the page's promise and delivers
 * it on the main thread. `page_reply_channel` takes references to the WebKit reply and the JS
 * context and parks them in a `Handover` captured by the channel's sink. The first send takes them
 * out, pairs them with the answer in a `Delivery` and queues `deliver` on the default main
 * context. `discard` then frees the `Delivery`; if no answer is ever sent, the `Handover`
 * destructor releases the references instead.
 */
#include "platform/webview/page_reply.h"

#include <atomic>
#include <memory>
#include <string>

namespace tallyvane::webview {

namespace {

// The page's side of one call; its GObjects are only touched on the main thread.
struct PendingReply {
  // Takes its own references so both objects outlive the signal handler that supplied them.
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

// Owns both halves of one delivery until `discard` deletes it.
struct Delivery {
  std::unique_ptr<PendingReply> pending;
  app::Reply answer;
};

JSCValue* string_value(JSCContext* js_context, const std::string& text) {
  // Built from the explicit length, so NUL bytes inside the text are kept.
  GBytes* bytes = g_bytes_new(text.data(), text.size());
  JSCValue* value = jsc_value_new_string_from_bytes(js_context, bytes);
  g_bytes_unref(bytes);
  return value;
}

// Runs on the main thread. It returns `G_SOURCE_REMOVE` so it runs once, and drops this function's
// reference to the value after handing it over.
gboolean deliver(gpointer data) {
  auto& delivery = *static_cast<Delivery*>(data);
  JSCValue* value = page_reply_value(delivery.pending->js_context, delivery.answer);
  webkit_script_message_reply_return_value(delivery.pending->reply, value);
  g_object_unref(value);
  return G_SOURCE_REMOVE;
}

// GLib calls it once the callback is done with, which frees the `Delivery` and through it the
// pending reply's references.
void discard(gpointer data) { delete static_cast<Delivery*>(data); }

// Hands the pending reply over to the main thread exactly once, from the one
// call of the channel's sink.
struct Handover {
  // The atomic exchange lets exactly one send take the pointer; every later send sees null.
  std::atomic<PendingReply*> pending;
  // A channel dropped without an answer still releases the references here.
  ~Handover() { delete pending.exchange(nullptr); }
};

}  // namespace

JSCValue* page_reply_value(JSCContext* js_context, const app::Reply& answer) {
  // A result travels as its JSON text in a string; the bridge parses it on the page.
  if (answer) return string_value(js_context, *answer);
  JSCValue* error = jsc_value_new_object(js_context, nullptr, nullptr);
  JSCValue* text = string_value(js_context, answer.error());
  jsc_value_object_set_property(error, "error", text);
  g_object_unref(text);
  return error;
}

app::ReplyChannel page_reply_channel(WebKitScriptMessageReply* reply, JSCContext* js_context) {
  auto handover = std::make_shared<Handover>(new PendingReply(reply, js_context));
  return app::ReplyChannel([handover](app::Reply answer) {
    // Later sends find null and return without effect.
    std::unique_ptr<PendingReply> pending(handover->pending.exchange(nullptr));
    if (!pending) return;
    auto* delivery = new Delivery{.pending = std::move(pending), .answer = std::move(answer)};
    // A null context means the default main context: the call runs at once if this thread owns it,
    // and is queued otherwise.
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, deliver, delivery, discard);
  });
}

}  // namespace tallyvane::webview
