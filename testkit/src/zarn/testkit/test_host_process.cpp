#include "zarn/testkit/test_host_process.hpp"

#include <charconv>
#include <stdexcept>
#include <string_view>

namespace zarn::testing {

namespace {

// The port of the host's first line, "listening http://127.0.0.1:PORT".
int listening_port(std::string_view line) {
  constexpr std::string_view prefix = "listening http://127.0.0.1:";
  int port = 0;
  if (line.starts_with(prefix)) {
    line.remove_prefix(prefix.size());
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), port);
    if (error == std::errc() && end != line.data() && port > 0) return port;
  }
  throw std::runtime_error("test host did not start: " + std::string(line));
}

}  // namespace

TestHostProcess::TestHostProcess(const std::filesystem::path& executable,
                                 std::vector<std::string> args,
                                 const std::filesystem::path& working_dir)
    : host_(executable, std::move(args), working_dir) {
  const std::string line = host_.read_line().value_or("");
  // Nothing more is read: a host that writes on gets SIGPIPE, not a full pipe.
  host_.close_output();
  port_ = listening_port(line);
}

}  // namespace zarn::testing
