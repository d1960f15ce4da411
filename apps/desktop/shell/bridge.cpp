/*
 * Lets the app's page call the host and get a promise back. An injected script posts each call as
 * JSON text; on_message checks the page's address and the message's shape, then gives the command
 * name, its arguments and an Answer to the handler. The Answer wraps the result or error text in
 * an envelope, which the script unwraps to settle the promise. The signal gets the Bridge as a
 * bare pointer, so it has to stay at one address while messages can arrive.
 */
#include "bridge.hpp"

#include <fmt/format.h>

#include "app_origin.hpp"
#include "gtk_util.hpp"
#include "json/serialize.hpp"

namespace zarn::shell {

namespace {

// The same name stands in the script's messageHandlers.zarn and in the signal detail ::zarn;
// change all three together or calls no longer arrive.
constexpr const char* kHandlerName = "zarn";

// Runs before any page script. The message is JSON text so that the host
// reads exactly what JSON.stringify made of the arguments; the answer is an
// envelope that tells a result from an error text.
constexpr const char* kBridgeScript = R"JS((() => {
  const handler = window.webkit && window.webkit.messageHandlers &&
    window.webkit.messageHandlers.zarn;
  if (!handler || window.__ZARN_BRIDGE__) return;
  const invoke = (cmd, args) => {
    let message;
    try {
      message = JSON.stringify({ cmd: String(cmd), args: args === undefined ? {} : args });
    } catch (e) {
      return Promise.reject(String(e));
    }
    return handler.postMessage(message).then((answer) => {
      const reply = JSON.parse(answer);
      if (reply.ok) return reply.value;
      throw reply.error;
    });
  };
  Object.defineProperty(window, '__ZARN_BRIDGE__', { value: Object.freeze({ invoke }) });
  // Links that open a new window go to the system's handler instead.
  const external = /^(https?:\/\/|mailto:|tel:)/;
  document.addEventListener('click', (event) => {
    const anchor = event.target instanceof Element ? event.target.closest('a') : null;
    if (!anchor || anchor.target !== '_blank' || !external.test(anchor.href)) return;
    event.preventDefault();
    invoke('plugin:shell|open', { path: anchor.href }).catch(() => {});
  }, true);
})();)JS";

}  // namespace

// Takes a reference of its own on the reply and the context, so that the Answer can still be used
// after on_message has returned.
Answer::Answer(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply), webkit_script_message_reply_unref),
      context_(JSC_CONTEXT(g_object_ref(context)), g_object_unref) {}

// json_text goes into the envelope unescaped, so it must already be valid JSON: resolving with 5
// sends {"ok":true,"value":5}.
void Answer::send(bool ok, std::string_view json_text) const {
  const std::string envelope = ok ? fmt::format("{{\"ok\":true,\"value\":{}}}", json_text)
                                  : fmt::format("{{\"ok\":false,\"error\":{}}}", json_text);
  // From bytes of known length, not a C string: the C-string form measures the
  // text and widens it to UTF-16 on its way, which cost a 570 kB answer 3-5 ms
  // more of the window's main thread.
  const GBytesPtr bytes(g_bytes_new_static(envelope.data(), envelope.size()));
  // The bytes only point into envelope, which therefore has to live until this value is made.
  const GObjectPtr<JSCValue> value(jsc_value_new_string_from_bytes(context_.get(), bytes.get()));
  webkit_script_message_reply_return_value(reply_.get(), value.get());
}

void Answer::resolve(const nlohmann::ordered_json& value) const {
  send(true, host::json::text(value));
}

void Answer::reject(std::string_view text) const {
  send(false, host::json::text(nlohmann::ordered_json(text)));
}

Bridge::Bridge(WebKitUserContentManager* manager, WebKitWebView* view, Handler handler)
    : view_(view), handler_(std::move(handler)) {
  WebKitUserScript* script =
      webkit_user_script_new(kBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  // Connected before the name is registered, so that no message can come in without a receiver.
  g_signal_connect(manager, "script-message-with-reply-received::zarn", G_CALLBACK(on_message),
                   this);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandlerName,
                                                                         nullptr);
}

gboolean Bridge::on_message(WebKitUserContentManager*, JSCValue* message,
                            WebKitScriptMessageReply* reply, gpointer self) {
  auto& bridge = *static_cast<Bridge*>(self);
  const Answer answer(reply, jsc_value_get_context(message));

  const char* page = webkit_web_view_get_uri(bridge.view_);
  if (page == nullptr || !is_app_page(page)) {
    answer.reject("calls from this origin are refused");
    return TRUE;
  }
  if (!jsc_value_is_string(message)) {
    answer.reject("malformed bridge message");
    return TRUE;
  }
  const GCharPtr text(jsc_value_to_string(message));
  // With exceptions turned off, bad JSON gives a discarded value, so no parse error is thrown
  // through the C signal code that calls this.
  auto parsed = nlohmann::ordered_json::parse(text.get(), nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("cmd") ||
      !parsed["cmd"].is_string()) {
    answer.reject("malformed bridge message");
    return TRUE;
  }
  const std::string name = parsed["cmd"].get<std::string>();
  // The name is copied out before args is moved away; a message without args hands over null,
  // which operator[] inserts.
  bridge.handler_(name, std::move(parsed["args"]), answer);
  return TRUE;
}

}  // namespace zarn::shell
