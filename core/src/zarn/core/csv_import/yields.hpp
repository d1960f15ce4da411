#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::csv_import {

// One data row of the user's yields file.
struct YieldsRecord {
  std::string symbol;       // trimmed
  std::string description;  // trimmed
  std::optional<std::string> value;
  std::optional<std::string> ticker;
  std::optional<double> yield_30_day_sec;  // percent units
  std::optional<double> yield_12_month;    // percent units
};

// Every data row of the file, in file order; all or nothing. Throws CoreError
// (Io "Yields CSV not found: <path>", Io with the system's text, or Csv).
std::vector<YieldsRecord> load_yields_csv(std::string_view path);

}  // namespace zarn::csv_import
