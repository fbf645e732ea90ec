#pragma once

#include <jsc/jsc.h>
#include <webkit2/webkit2.h>

#include "platform/app/call.h"

namespace tallyvane::webview {

// A reply channel that answers one page message. Whatever thread sends the
// answer, it reaches the page on the main thread: the JSON text resolves the
// page's promise, a message text rejects it. Create on the main thread.
app::ReplyChannel page_reply_channel(WebKitScriptMessageReply* reply, JSCContext* js_context);

}  // namespace tallyvane::webview
