#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "zarn/host/fwd.hpp"
#include "zarn/host/refresh_progress.hpp"

namespace zarn::host {

// What setup_app builds: the shared state of the running program.
struct AppContext {
  std::shared_ptr<ConnectionManager> conn_mgr;  // null until setup_app has run
  std::filesystem::path data_dir;               // $XDG_DATA_HOME/dev.pellwick.zarnfinance
  std::filesystem::path resource_dir;           // the executable's folder
  std::string market_base_url;                  // market-data service base address
  // What the date-dependent commands take as "now"; tests of their answers fix it.
  std::function<std::chrono::system_clock::time_point()> clock = std::chrono::system_clock::now;
  std::stop_source transfers{};  // stopped when the program ends
  // What setup_app had to do that the user must be told (a file kept aside).
  std::vector<std::string> start_notices{};
  // The price refresh under way, read by the page while it waits.
  std::shared_ptr<RefreshProgressBoard> price_refresh = std::make_shared<RefreshProgressBoard>();
};

}  // namespace zarn::host
