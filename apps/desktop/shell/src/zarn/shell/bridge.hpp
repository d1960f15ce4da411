#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace zarn::shell {

// The text the page's bridge reads for an answer: `json_text` is the result,
// or when not `ok` the error text as a JSON string.
std::string answer_envelope(bool ok, std::string_view json_text);

// The page's pending promise of one bridge call.
class Answer {
 public:
  Answer(WebKitScriptMessageReply* reply, JSCContext* context);

  // `json_text` is JSON either way: the result, or the error text as a JSON string.
  void send(bool ok, std::string_view json_text) const;
  void resolve(const nlohmann::ordered_json& value) const;
  void reject(std::string_view text) const;

 private:
  std::shared_ptr<WebKitScriptMessageReply> reply_;
  std::shared_ptr<JSCContext> context_;
};

// window.__ZARN_BRIDGE__ in the main frame, carried by a script-message
// handler with reply that only the main frame's bridge can reach. Calls from
// pages outside the app origin are refused.
class Bridge {
 public:
  // Handed the call's request text, `{"cmd": NAME, "args": {...}}`.
  using Handler = std::function<void(std::string request, Answer answer)>;

  Bridge(WebKitUserContentManager* manager, WebKitWebView* view, Handler handler);
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

 private:
  static gboolean on_message(WebKitUserContentManager* manager, JSCValue* message,
                             WebKitScriptMessageReply* reply, gpointer self);

  WebKitWebView* view_;
  Handler handler_;
};

}  // namespace zarn::shell
