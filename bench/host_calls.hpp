#pragma once

#include <vector>

#include "zarn/testkit/read_calls.hpp"
#include "zarn/testkit/test_host_process.hpp"

namespace zarn::bench {

// Posts the calls to `host` over `connections` kept-alive connections at
// once, as the page's Promise.all does, and returns when every call is
// answered. Throws when an answer is not 200.
void call_all(const testing::TestHostProcess& host, const std::vector<testing::CommandCall>& calls,
              int connections);

}  // namespace zarn::bench
