#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "zarn/host/dispatch/executor.hpp"

namespace zarn::shell {

// The text the page's bridge reads for an answer: the result, or the error
// text, and the tables the call wrote.
std::string answer_envelope(const host::dispatch::Outcome& answer);

// The page's pending promise of one bridge call.
class Answer {
 public:
  Answer(WebKitScriptMessageReply* reply, JSCContext* context);

  void send(const host::dispatch::Outcome& answer) const;
  // The window's own answers: they write no table.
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
