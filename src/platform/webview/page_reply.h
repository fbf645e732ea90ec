#pragma once

#include <jsc/jsc.h>
#include <webkit2/webkit2.h>

#include "platform/app/call.h"

namespace tallyvane::webview {

// The value that answers one page message: a result's JSON text as a string,
// a message text as an object whose `error` member holds it; the bridge turns
// the latter into a rejection. Both strings are built from their length, so a
// NUL byte inside a text reaches the page with the rest of it (WebKit's own
// error reply takes a C string, which would end at the NUL). A new reference.
JSCValue* page_reply_value(JSCContext* js_context, const app::Reply& answer);

// A reply channel that answers one page message. Whatever thread sends the
// answer, it reaches the page on the main thread: the JSON text resolves the
// page's promise, a message text rejects it. Create on the main thread.
app::ReplyChannel page_reply_channel(WebKitScriptMessageReply* reply, JSCContext* js_context);

}  // namespace tallyvane::webview
