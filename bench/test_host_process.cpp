#include "test_host_process.hpp"

#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <stdexcept>
#include <thread>

namespace zarn::bench {

namespace fs = std::filesystem;

TestHostProcess::TestHostProcess(const fs::path& executable, const fs::path& data_dir,
                                 const fs::path& resource_dir) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string exe = executable.string(), data = data_dir.string(),
                    resources = resource_dir.string();
  std::vector<char*> argv{const_cast<char*>(exe.c_str()),       const_cast<char*>("--data-dir"),
                          const_cast<char*>(data.c_str()),      const_cast<char*>("--resource-dir"),
                          const_cast<char*>(resources.c_str()), nullptr};
  const int spawned = posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    throw std::runtime_error("cannot start " + exe);
  }
  // The first line names the port: "listening http://127.0.0.1:PORT".
  std::string line;
  char c = 0;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  const std::size_t colon = line.rfind(':');
  if (line.rfind("listening", 0) != 0 || colon == std::string::npos) {
    throw std::runtime_error("test host did not start: " + line);
  }
  port_ = std::stoi(line.substr(colon + 1));
}

TestHostProcess::~TestHostProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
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
