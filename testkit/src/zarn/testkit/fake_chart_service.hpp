#pragma once

#include <httplib.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zarn::testing {

// A chart service on 127.0.0.1 answering every GET with one canned reply,
// keeping the raw request targets and headers it saw.
class FakeChartService {
 public:
  struct Reply {
    int status = 200;
    std::string body;
    std::chrono::milliseconds delay{0};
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
        const std::lock_guard lock(mutex_);
        seen_.push_back(
            {req.target, req.get_header_value("User-Agent"), req.get_header_value("Accept")});
        r = reply_;
      }
      std::this_thread::sleep_for(r.delay);
      res.status = r.status;
      res.set_content(r.body, "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~FakeChartService() {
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

 private:
  httplib::Server server_;
  std::mutex mutex_;
  Reply reply_;
  std::vector<Seen> seen_;
  int port_ = 0;
  std::thread thread_;
};

// A chart answer with these timestamps and closes ("null" for a gap).
inline std::string chart_body(const std::string& timestamps, const std::string& closes) {
  return R"({"chart":{"result":[{"meta":{"symbol":"X"},"timestamp":[)" + timestamps +
         R"(],"indicators":{"quote":[{"open":[1],"close":[)" + closes + R"(]}]}}],"error":null}})";
}

}  // namespace zarn::testing
