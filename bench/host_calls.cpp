/*
 * Spreads a list of commands over several threads, each with its own HTTP client, which draw the
 * next index from one shared atomic counter until the list runs out.
 */
#include "host_calls.hpp"

#include <httplib.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace zarn::bench {

void call_all(const testing::TestHostProcess& host, const std::vector<testing::CommandCall>& calls,
              int connections) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::vector<std::thread> lanes;
  for (int i = 0; i < connections; ++i) {
    lanes.emplace_back([&] {
      httplib::Client client("127.0.0.1", host.port());
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      for (std::size_t k = next++; k < calls.size(); k = next++) {
        const auto res =
            client.Post("/ipc/" + calls[k].command, calls[k].args.dump(), "application/json");
        // A failure is only noted here, so the remaining calls still go out; the throw waits until
        // every thread is joined.
        if (!res || res->status != 200) failed = true;
      }
    });
  }
  for (std::thread& t : lanes) t.join();
  if (failed) throw std::runtime_error("a call through the test host failed");
}

}  // namespace zarn::bench
