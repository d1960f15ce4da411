#pragma once

#include <map>
#include <string>
#include <vector>

#include "market.hpp"
#include "zarn/core/text/dates.hpp"
#include "zarn/testkit/broker_files.hpp"

// Plays the demo plan through the demo market: the broker's records that the
// demo user would download, as plain values before they are written as files.
namespace zarn::demo {

using testing::HistoryRow;
using testing::PositionRow;

struct PositionsExport {
  text::Date date;
  std::vector<PositionRow> rows;
};

struct Ledger {
  std::map<std::string, std::vector<HistoryRow>, std::less<>> history;  // by account id
  std::vector<PositionsExport> exports;  // one per export day, oldest first
};

Ledger run_ledger(const Market& market);

}  // namespace zarn::demo
