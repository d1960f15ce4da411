#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "read_calls.hpp"

namespace zarn::bench {

// The test host serving a data directory on a free loopback port, stopped
// with the object.
class TestHostProcess {
 public:
  TestHostProcess(const std::filesystem::path& executable, const std::filesystem::path& data_dir,
                  const std::filesystem::path& resource_dir);
  TestHostProcess(const TestHostProcess&) = delete;
  TestHostProcess& operator=(const TestHostProcess&) = delete;

  // Posts the calls over `connections` kept-alive connections at once, as the
  // page's Promise.all does, and returns when every call is answered.
  // Throws when an answer is not 200.
  void call_all(const std::vector<CommandCall>& calls, int connections) const;

 private:
  testing::ChildProcess host_;
  int port_ = 0;
};

}  // namespace zarn::bench
