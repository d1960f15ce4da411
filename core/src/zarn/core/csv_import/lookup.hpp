#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::csv_import {

// One data row of the user's lookup file (category, share count, ratios, price).
struct LookupRecord {
  std::string symbol;                   // trimmed
  std::string description;              // trimmed
  std::optional<std::string> category;  // trimmed; absent when empty or "nan"
  std::optional<double> number_of_shares;
  std::optional<double> pe_ttm;
  std::optional<double> yield_ttm;  // percent units
  std::optional<double> current_price;
  std::optional<std::string> current_value;
};

// Every data row of the file, in file order; all or nothing. Throws CoreError
// (Io "Lookup CSV not found: <path>", Io with the system's text, or Csv).
std::vector<LookupRecord> load_lookup_csv(std::string_view path);

}  // namespace zarn::csv_import
