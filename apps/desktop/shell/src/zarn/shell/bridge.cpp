#include "zarn/shell/bridge.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "zarn/host/json/serialize.hpp"
#include "zarn/shell/app_origin.hpp"
#include "zarn/shell/gtk_util.hpp"

namespace zarn::shell {

namespace {

constexpr const char* kHandlerName = "zarn";

// The handler exists only in this script world, which no page script can
// enter, and only the main frame's bridge runs in it: no frame has a handler
// of its own, and a frame of another origin cannot reach the main frame's.
constexpr const char* kWorld = "zarn-bridge";

// The page's side of the bridge, run before any page script. The message is
// JSON text so that the host reads exactly what JSON.stringify made of the
// arguments; the answer is an envelope that tells a result from an error
// text and names the tables the call wrote, handed to the caller's `written`
// before the promise settles. Calls and answers cross to the bridge's world as DOM events whose
// detail is "ID TEXT": texts are all that pass between script worlds.
constexpr const char* kPageScript = R"JS((() => {
  if (window.__ZARN_BRIDGE__) return;
  const pending = new Map();
  let last = 0;
  document.addEventListener('zarn-bridge-answer', (event) => {
    const detail = String(event.detail);
    const space = detail.indexOf(' ');
    const id = Number(detail.slice(0, space));
    const call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    const reply = JSON.parse(detail.slice(space + 1));
    if (call.written && Array.isArray(reply.written)) call.written(reply.written);
    if (reply.ok) call.resolve(reply.value); else call.reject(reply.error);
  });
  const invoke = (cmd, args, written) => {
    let message;
    try {
      message = JSON.stringify({ cmd: String(cmd), args: args === undefined ? {} : args });
    } catch (e) {
      return Promise.reject(String(e));
    }
    const id = ++last;
    const answer = new Promise((resolve, reject) => pending.set(id, { resolve, reject, written }));
    document.dispatchEvent(new CustomEvent('zarn-bridge-call', { detail: id + ' ' + message }));
    return answer;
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

// The bridge's world: hands each call to the host and its answer back.
constexpr const char* kWorldScript = R"JS((() => {
  const handler = window.webkit.messageHandlers.zarn;
  const answer = (id, text) => document.dispatchEvent(
    new CustomEvent('zarn-bridge-answer', { detail: id + ' ' + text }));
  document.addEventListener('zarn-bridge-call', (event) => {
    const detail = String(event.detail);
    const space = detail.indexOf(' ');
    const id = detail.slice(0, space);
    handler.postMessage(detail.slice(space + 1)).then((text) => answer(id, text),
      (e) => answer(id, JSON.stringify({ ok: false, error: String(e) })));
  });
})();)JS";

// In the page's own world when `world` is null.
void add_top_frame_script(WebKitUserContentManager* manager, const char* source,
                          const char* world) {
  constexpr auto frames = WEBKIT_USER_CONTENT_INJECT_TOP_FRAME;
  constexpr auto time = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
  WebKitUserScript* script =
      world == nullptr
          ? webkit_user_script_new(source, frames, time, nullptr, nullptr)
          : webkit_user_script_new_for_world(source, frames, time, world, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

}  // namespace

Answer::Answer(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply), webkit_script_message_reply_unref),
      context_(JSC_CONTEXT(g_object_ref(context)), g_object_unref) {}

std::string answer_envelope(const host::dispatch::Outcome& answer) {
  const std::string written = host::json::text(nlohmann::ordered_json(answer.written));
  return answer.ok
             ? fmt::format("{{\"ok\":true,\"value\":{},\"written\":{}}}", answer.json_text, written)
             : fmt::format("{{\"ok\":false,\"error\":{},\"written\":{}}}", answer.json_text,
                           written);
}

void Answer::send(const host::dispatch::Outcome& answer) const {
  const std::string envelope = answer_envelope(answer);
  // From bytes of known length, not a C string: the C-string form measures the
  // text and widens it to UTF-16 on its way, which cost a 570 kB answer 3-5 ms
  // more of the window's main thread.
  const GBytesPtr bytes(g_bytes_new_static(envelope.data(), envelope.size()));
  const GObjectPtr<JSCValue> value(jsc_value_new_string_from_bytes(context_.get(), bytes.get()));
  webkit_script_message_reply_return_value(reply_.get(), value.get());
}

void Answer::resolve(const nlohmann::ordered_json& value) const {
  send({.ok = true, .json_text = host::json::text(value), .written = {}});
}

void Answer::reject(std::string_view text) const {
  send({.ok = false, .json_text = host::json::text(nlohmann::ordered_json(text)), .written = {}});
}

Bridge::Bridge(WebKitUserContentManager* manager, WebKitWebView* view, Handler handler)
    : view_(view), handler_(std::move(handler)) {
  add_top_frame_script(manager, kPageScript, nullptr);
  add_top_frame_script(manager, kWorldScript, kWorld);
  g_signal_connect(manager, "script-message-with-reply-received::zarn", G_CALLBACK(on_message),
                   this);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandlerName,
                                                                         kWorld);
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
  // Read with the call's work, off the main thread.
  const GCharPtr text(jsc_value_to_string(message));
  bridge.handler_(text.get(), answer);
  return TRUE;
}

}  // namespace zarn::shell
