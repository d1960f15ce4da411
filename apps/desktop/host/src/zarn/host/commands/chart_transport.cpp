#include "zarn/host/commands/chart_transport.hpp"

#include <curl/curl.h>
#include <fmt/format.h>

#include <memory>
#include <mutex>
#include <string_view>

#include "zarn/host/app_error.hpp"
#include "zarn/host/commands/chart_answer.hpp"

namespace zarn::host::commands {

namespace {

struct CurlDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
  void operator()(char* s) const { curl_free(s); }
};
template <typename T>
using CurlPtr = std::unique_ptr<T, CurlDeleter>;

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Plain HTTP is allowed only to this machine's loopback address (the test
// services); everything else must be HTTPS.
const char* allowed_protocols(const std::string& url) {
  const CurlPtr<CURLU> u(curl_url());
  if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return "https";
  char* scheme_raw = nullptr;
  char* host_raw = nullptr;
  curl_url_get(u.get(), CURLUPART_SCHEME, &scheme_raw, 0);
  const CurlPtr<char> scheme(scheme_raw);
  curl_url_get(u.get(), CURLUPART_HOST, &host_raw, 0);
  const CurlPtr<char> host(host_raw);
  const bool loopback_http = scheme && host && std::string_view(scheme.get()) == "http" &&
                             std::string_view(host.get()) == "127.0.0.1";
  return loopback_http ? "http" : "https";
}

struct Body {
  std::string data;
  std::size_t cap;
  bool too_large = false;
};

std::size_t append_body(char* ptr, std::size_t size, std::size_t count, void* user) {
  auto& body = *static_cast<Body*>(user);
  const std::size_t n = size * count;
  if (body.data.size() + n > body.cap) {
    body.too_large = true;
    return 0;
  }
  body.data.append(ptr, n);
  return n;
}

void give_up_when_stopped(const std::stop_token& stop) {
  if (stop.stop_requested()) {
    throw AppError::message("Yahoo Finance request failed: the program is closing");
  }
}

// Runs the transfer of `h` to its end, or until `stop` is asked for, which
// wakes the wait at once.
CURLcode perform(CURL* h, const std::stop_token& stop) {
  // CURLM and CURL are the same type to the compiler, so not a CurlPtr.
  const std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(curl_multi_init(),
                                                                    &curl_multi_cleanup);
  if (!multi) return CURLE_OUT_OF_MEMORY;
  const std::stop_callback wake(stop, [m = multi.get()] { curl_multi_wakeup(m); });
  curl_multi_add_handle(multi.get(), h);
  CURLcode result = CURLE_ABORTED_BY_CALLBACK;
  for (int running = 1; running > 0 && !stop.stop_requested();) {
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK) break;
    int queued = 0;
    if (const CURLMsg* done = curl_multi_info_read(multi.get(), &queued);
        done != nullptr && done->msg == CURLMSG_DONE) {
      result = done->data.result;
      break;
    }
    if (running > 0) curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
  }
  curl_multi_remove_handle(multi.get(), h);
  return result;
}

}  // namespace

HttpAnswer http_get(const std::string& url, const ChartLimits& limits) {
  give_up_when_stopped(limits.stop);
  init_curl_once();
  const CurlPtr<CURL> curl(curl_easy_init());
  if (!curl) throw AppError::message("Yahoo Finance request failed: could not create a client");
  CurlPtr<curl_slist> headers(curl_slist_append(nullptr, "User-Agent: ZARN Finance/1.0"));
  headers.reset(curl_slist_append(headers.release(), "Accept: application/json"));
  Body body{.data = {}, .cap = limits.max_body_bytes};
  char errbuf[CURL_ERROR_SIZE] = {};
  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  // The address goes out as built, never with its path rewritten.
  curl_easy_setopt(h, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, allowed_protocols(url));
  curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect_timeout.count()));
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total_timeout.count()));
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, append_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);

  const CURLcode rc = perform(h, limits.stop);
  give_up_when_stopped(limits.stop);
  if (body.too_large) {
    answer_unreadable(fmt::format("response body larger than {} bytes", limits.max_body_bytes));
  }
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  if (rc != CURLE_OK) {
    const std::string description = errbuf[0] != '\0' ? errbuf : curl_easy_strerror(rc);
    // curl words a cut answer differently from one release to the next; its code says it.
    if (rc == CURLE_PARTIAL_FILE) {
      answer_unreadable(fmt::format("the answer was cut off before its end ({})", description));
    }
    // With the response head in, the failure lies in reading the body.
    if (status != 0) answer_unreadable(description);
    // A service that took the request and kept silent is not a lost connection.
    curl_off_t connected_us = 0;
    curl_easy_getinfo(h, CURLINFO_CONNECT_TIME_T, &connected_us);
    if (rc == CURLE_OPERATION_TIMEDOUT && connected_us > 0) {
      throw AppError::message(fmt::format(
          "Yahoo Finance request failed: the service took the request but did not answer within "
          "{} ms (timed out)",
          limits.total_timeout.count()));
    }
    throw AppError::message("Yahoo Finance request failed: " + description);
  }
  return {status, std::move(body.data)};
}

}  // namespace zarn::host::commands
