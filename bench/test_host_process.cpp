/*
 * Starts a child process, learns its port from the first line it prints, and posts commands to
 * that port from several threads. The constructor blocks on that line, so call_all has a port to
 * connect to once the object exists.
 */
#include "test_host_process.hpp"

#include <httplib.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace zarn::bench {

namespace fs = std::filesystem;

TestHostProcess::TestHostProcess(const fs::path& executable, const fs::path& data_dir,
                                 const fs::path& resource_dir)
    : host_(executable,
            {"--data-dir", data_dir.string(), "--resource-dir", resource_dir.string()}) {
  // The first line names the port: "listening http://127.0.0.1:PORT".
  const std::string line = host_.read_line().value_or("");
  host_.close_output();
  const std::size_t colon = line.rfind(':');
  if (line.rfind("listening", 0) != 0 || colon == std::string::npos) {
    throw std::runtime_error("test host did not start: " + line);
  }
  port_ = std::stoi(line.substr(colon + 1));
}

void TestHostProcess::call_all(const std::vector<CommandCall>& calls, int connections) const {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::vector<std::thread> lanes;
  for (int i = 0; i < connections; ++i) {
    lanes.emplace_back([&] {
      httplib::Client client("127.0.0.1", port_);
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      // Each index is drawn once: with 3 calls and 2 lanes, 0, 1 and 2 are posted, and the draws
      // of 3 and 4 end the lanes.
      for (std::size_t k = next++; k < calls.size(); k = next++) {
        const auto res =
            client.Post("/ipc/" + calls[k].command, calls[k].args.dump(), "application/json");
        if (!res || res->status != 200) failed = true;
      }
    });
  }
  for (std::thread& t : lanes) t.join();
  if (failed) throw std::runtime_error("a call through the test host failed");
}

}  // namespace zarn::bench
