/*
 * Decides each policy question WebKit asks about a view. Navigation requests are settled by
 * address: app addresses go ahead, others are refused and reported. Responses are checked again
 * once they arrive, and a main-frame response that may not show as a page becomes a download.
 */
#include "zarn/shell/navigation.hpp"

#include "zarn/shell/app_origin.hpp"
#include "zarn/shell/gtk_util.hpp"

namespace zarn::shell {

namespace {

// The main frame shows only the app's pages; anything else is saved instead.
gboolean decide_response(WebKitResponsePolicyDecision* decision) {
  // FALSE leaves subframes and subresources to WebKit's default handling.
  if (!webkit_response_policy_decision_is_main_frame_main_resource(decision)) return FALSE;
  const char* uri =
      webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(decision));
  if (uri != nullptr && may_show_as_page(uri)) return FALSE;
  webkit_policy_decision_download(WEBKIT_POLICY_DECISION(decision));
  return TRUE;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  // Handled first, because the cast below holds just for navigation and new-window decisions.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    return decide_response(WEBKIT_RESPONSE_POLICY_DECISION(decision));
  }
  const auto& report = *static_cast<RefusalReport*>(data);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // A new-window request fails the type test, so it is refused and reported even for an app
  // address.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri != nullptr &&
      is_app_address(uri)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  webkit_policy_decision_ignore(decision);
  if (report) report(uri == nullptr ? "" : uri);
  return TRUE;
}

}  // namespace

void lock_navigation(WebKitWebView* view, RefusalReport report) {
  // The connection owns the boxed report and frees it when the handler goes away.
  g_signal_connect_data(
      view, "decide-policy", G_CALLBACK(on_decide_policy), box(std::move(report)),
      [](gpointer data, GClosure*) { unbox_delete<RefusalReport>(data); }, GConnectFlags{});
}

}  // namespace zarn::shell
