/*
 * Writes a played ledger and the plan's security data to disk as CSV files and returns their paths
 * for the import. write_input_files makes the directory first, then the positions and history
 * files through the test kit, then the two enrichment files that are put together here. The
 * returned positions paths keep the order of the ledger's exports.
 */
#include "input_files.hpp"

#include <fmt/format.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "plan.hpp"
#include "zarn/testkit/broker_files.hpp"

namespace zarn::demo {

namespace fs = std::filesystem;

namespace {

// Two decimals, so 1.5 becomes "1.50"; a missing value becomes an empty cell.
std::string optional_number(const std::optional<double>& v) {
  return v ? fmt::format("{:.2f}", *v) : std::string();
}

// Binary mode keeps the line ends the same on every platform, and an existing file is emptied.
std::ofstream open_for_writing(const fs::path& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path.string());
  return out;
}

// The export's file time: the evening of its day, in UTC.
std::chrono::sys_seconds evening(text::Date day) {
  return std::chrono::sys_days(day) + std::chrono::hours(21);
}

std::string write_lookup(const fs::path& dir) {
  const fs::path path = dir / "lookup.csv";
  std::ofstream out = open_for_writing(path);
  out << testing::csv_line({"Symbol", "Description", "Category", "number_of_shares", "PE(TTM)",
                            "Yield (TTM)", "current_price"});
  for (const Security& s : securities()) {
    if (!s.in_lookup_file) continue;
    // The percent sign is added just where there is a yield, so a missing one stays blank instead
    // of a lone "%".
    out << testing::csv_line({s.symbol, s.description, s.category, "", optional_number(s.pe_ttm),
                              s.yield_ttm ? optional_number(s.yield_ttm) + "%" : "", ""});
  }
  return path.string();
}

std::string write_yields(const fs::path& dir) {
  const fs::path path = dir / "yields.csv";
  std::ofstream out = open_for_writing(path);
  out << testing::csv_line({"Symbol", "Description", "30-day SEC yield", "12-month yield"});
  for (const Security& s : securities()) {
    // A security without the 30-day yield gets no row, even if it has a 12-month one.
    if (!s.yield_30_day_sec) continue;
    out << testing::csv_line({s.symbol, s.description, optional_number(s.yield_30_day_sec) + "%",
                              s.yield_ttm ? optional_number(s.yield_ttm) + "%" : ""});
  }
  return path.string();
}

}  // namespace

InputFiles write_input_files(const Ledger& ledger, const fs::path& dir) {
  fs::create_directories(dir);
  InputFiles out;
  for (const PositionsExport& e : ledger.exports) {
    out.positions.push_back(
        testing::write_positions_file(dir, e.date, e.rows, evening(e.date)).string());
  }
  // The map is sorted, so the files come in order of account id.
  for (const auto& [account_id, rows] : ledger.history) {
    out.histories.push_back(testing::write_history_file(dir, account_id, rows).string());
  }
  out.lookup = write_lookup(dir);
  out.yields = write_yields(dir);
  return out;
}

}  // namespace zarn::demo
