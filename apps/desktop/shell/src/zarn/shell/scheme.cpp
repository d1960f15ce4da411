/*
 * Answers the web view's requests for the app's own scheme out of the asset table. Registration
 * gives WebKit a single callback, which checks the address, looks up the path and finishes the
 * request with either an error or a response read from memory. No state is kept between requests.
 */
#include "zarn/shell/scheme.hpp"

#include <libsoup/soup.h>

#include <string>

#include "assets.hpp"
#include "zarn/shell/app_origin.hpp"
#include "zarn/shell/gtk_util.hpp"

namespace zarn::shell {

namespace {

void fail(WebKitURISchemeRequest* request, const char* message) {
  GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

// Every way out finishes the request once; one left unfinished would keep the page waiting for it.
void serve(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (uri == nullptr || !is_app_page(uri)) {
    fail(request, "unknown host");
    return;
  }
  const auto asset = assets::find_asset(webkit_uri_scheme_request_get_path(request));
  if (!asset) {
    fail(request, "not found");
    return;
  }
  // g_bytes_new copies the asset, so the stream reads memory of its own. The smart pointers drop
  // only this function's references on return.
  const GBytesPtr bytes(g_bytes_new(asset->bytes.data(), asset->bytes.size()));
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(asset->bytes.size())));
  webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(),
                                              std::string(asset->content_type).c_str());
  // The policy goes out with HTML alone, because the document's policy governs what the page
  // loads.
  if (asset->is_html) {
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Security-Policy",
                                std::string(assets::content_security_policy()).c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  }
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

// Has to run before a view on this context loads an address of the scheme.
void register_app_scheme(WebKitWebContext* context) {
  const std::string scheme(kAppScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace zarn::shell
