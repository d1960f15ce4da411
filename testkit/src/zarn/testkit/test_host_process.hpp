#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "zarn/testkit/child_process.hpp"

namespace zarn::testing {

// The test host `executable` started with `args` (in `working_dir`, if
// given) and stopped with the object. It is ready once it has said on which
// loopback port it listens; a host that says anything else first throws.
class TestHostProcess {
 public:
  TestHostProcess(const std::filesystem::path& executable, std::vector<std::string> args,
                  const std::filesystem::path& working_dir = {});
  TestHostProcess(const TestHostProcess&) = delete;
  TestHostProcess& operator=(const TestHostProcess&) = delete;

  int port() const { return port_; }
  // Sends `signal` and returns the host's exit status as waitpid gives it.
  int end_with(int signal) {
    host_.signal(signal);
    return host_.wait();
  }

 private:
  ChildProcess host_;
  int port_ = 0;
};

}  // namespace zarn::testing
