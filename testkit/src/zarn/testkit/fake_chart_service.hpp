#pragma once

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zarn::testing {

// Written into a reply body where the answer names its symbol: the service
// puts the asked symbol there, as the real one does.
inline constexpr std::string_view kAskedSymbol = "{symbol}";

// A chart service on 127.0.0.1 answering every GET with one canned reply,
// keeping the raw request targets and headers it saw.
class FakeChartService {
 public:
  struct Reply {
    int status = 200;
    std::string body;
    std::chrono::milliseconds delay{0};
    // Holds every request unanswered until the service closes, as a
    // service that accepted the connection and then stalled.
    bool stall = false;
  };
  struct Seen {
    std::string target;
    std::string user_agent;
    std::string accept;
  };

  explicit FakeChartService(Reply reply) : reply_(std::move(reply)) {
    server_.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      Reply r;
      {
        std::unique_lock lock(mutex_);
        seen_.push_back(
            {req.target, req.get_header_value("User-Agent"), req.get_header_value("Accept")});
        r = reply_;
        ++in_flight_;
        most_in_flight_ = std::max(most_in_flight_, in_flight_);
        changed_.notify_all();
        if (r.stall) changed_.wait(lock, [&] { return closing_; });
      }
      std::this_thread::sleep_for(r.delay);
      res.status = r.status;
      res.set_content(with_symbol(r.body, req.target), "application/json");
      const std::lock_guard lock(mutex_);
      --in_flight_;
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~FakeChartService() {
    {
      const std::lock_guard lock(mutex_);
      closing_ = true;
      changed_.notify_all();
    }
    server_.stop();
    thread_.join();
  }
  FakeChartService(const FakeChartService&) = delete;
  FakeChartService& operator=(const FakeChartService&) = delete;

  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<Seen> seen() {
    const std::lock_guard lock(mutex_);
    return seen_;
  }
  void set_reply(Reply reply) {
    const std::lock_guard lock(mutex_);
    reply_ = std::move(reply);
  }
  // The most requests that were under way at one time.
  int most_in_flight() {
    const std::lock_guard lock(mutex_);
    return most_in_flight_;
  }

 private:
  // The symbol is the target's last path segment, decoded.
  static std::string with_symbol(std::string body, const std::string& target) {
    const std::string path = target.substr(0, target.find('?'));
    const std::string symbol = httplib::detail::decode_url(path.substr(path.rfind('/') + 1), false);
    for (std::size_t at = body.find(kAskedSymbol); at != std::string::npos;
         at = body.find(kAskedSymbol, at + symbol.size())) {
      body.replace(at, kAskedSymbol.size(), symbol);
    }
    return body;
  }

  httplib::Server server_;
  std::mutex mutex_;
  std::condition_variable changed_;
  Reply reply_;
  std::vector<Seen> seen_;
  int in_flight_ = 0;
  int most_in_flight_ = 0;
  bool closing_ = false;
  int port_ = 0;
  std::thread thread_;
};

// A chart answer with these timestamps and closes ("null" for a gap), naming
// `symbol` as whose they are (the asked one, by default).
inline std::string chart_body(const std::string& timestamps, const std::string& closes,
                              std::string_view symbol = kAskedSymbol) {
  return R"({"chart":{"result":[{"meta":{"symbol":")" + std::string(symbol) +
         R"("},"timestamp":[)" + timestamps + R"(],"indicators":{"quote":[{"open":[1],"close":[)" +
         closes + R"(]}]}}],"error":null}})";
}

}  // namespace zarn::testing
