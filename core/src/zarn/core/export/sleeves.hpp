#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zarn/core/sqlite/connection.hpp"

namespace zarn {

// One sleeve with its current totals and member symbols.
struct SleeveSummary {
  std::string sleeve_id;
  std::string name;
  std::optional<std::string> role;
  std::optional<std::string> notes_markdown;
  std::int64_t display_order = 0;
  std::int64_t symbol_count = 0;
  double total_value = 0;
  double total_cost_basis = 0;
  double percent_of_portfolio = 0;
  std::vector<std::string> symbols;  // every member, held or not, in byte order
  std::string created_at;
  std::string updated_at;
};

// Every sleeve in display order (then value descending, then name). Reads
// only. Throws CoreError::Database; no partial list.
std::vector<SleeveSummary> export_sleeves(db::Connection& conn);

}  // namespace zarn
