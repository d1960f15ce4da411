#include "input_files.hpp"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "plan.hpp"

namespace zarn::demo {

namespace fs = std::filesystem;

namespace {

// A field quoted when it holds a separator or a quote.
std::string field(std::string_view text) {
  if (text.find_first_of(",\"") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

void write_line(std::ofstream& out, std::initializer_list<std::string_view> fields) {
  bool first = true;
  for (const std::string_view f : fields) {
    if (!first) out << ',';
    out << field(f);
    first = false;
  }
  out << '\n';
}

// $1,234.56 as the broker writes money; `signed_plus` adds "+" to gains.
std::string money(double v, bool signed_plus = false) {
  const double cents = std::round(std::abs(v) * 100) / 100;
  std::string digits = fmt::format("{:.2f}", cents);
  for (auto i = static_cast<std::ptrdiff_t>(digits.find('.')) - 3; i > 0; i -= 3) {
    digits.insert(static_cast<std::size_t>(i), ",");
  }
  const std::string_view sign = v < 0 && cents > 0 ? "-" : signed_plus ? "+" : "";
  return fmt::format("{}${}", sign, digits);
}

std::string percent(double v) {
  return fmt::format("{}{:.2f}%", v < 0 ? "" : "+", v);
}

std::string us_date(text::Date d) {
  return fmt::format("{:02}/{:02}/{:04}", static_cast<unsigned>(d.month()),
                     static_cast<unsigned>(d.day()), static_cast<int>(d.year()));
}

std::string quantity(double q) {
  return fmt::format("{:.3f}", q);
}

std::string optional_number(const std::optional<double>& v) {
  return v ? fmt::format("{:.2f}", *v) : std::string();
}

std::ofstream open_for_writing(const fs::path& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path.string());
  return out;
}

// The export's file time: the evening of its day, in UTC.
void stamp(const fs::path& path, text::Date day) {
  const std::chrono::sys_seconds evening = std::chrono::sys_days(day) + std::chrono::hours(21);
  fs::last_write_time(path, std::chrono::file_clock::from_sys(evening));
}

std::string write_positions(const PositionsExport& e, const fs::path& dir) {
  const fs::path path = dir / fmt::format("Portfolio_Positions_{}.csv", text::format_date(e.date));
  {
    std::ofstream out = open_for_writing(path);
    write_line(out, {"Account Number", "Account Name", "Symbol", "Description", "Quantity",
                     "Last Price", "Current Value", "Total Gain/Loss Dollar",
                     "Total Gain/Loss Percent", "Cost Basis Total", "Average Cost Basis"});
    for (const PositionRow& r : e.rows) {
      if (r.cash) {
        write_line(out, {r.account_id, r.account_name, r.symbol, r.description, "", "",
                         money(r.quantity), "", "", "", ""});
        continue;
      }
      const double value = r.quantity * r.last_price;
      const double gain = value - r.cost_basis;
      write_line(out, {r.account_id, r.account_name, r.symbol, r.description, quantity(r.quantity),
                       money(r.last_price), money(value), money(gain, true),
                       percent(gain / r.cost_basis * 100), money(r.cost_basis),
                       money(r.cost_basis / r.quantity)});
    }
  }
  stamp(path, e.date);
  return path.string();
}

std::string write_history(std::string_view account_id, const std::vector<HistoryRow>& rows,
                          const fs::path& dir) {
  const fs::path path = dir / fmt::format("History_for_Account_{}.csv", account_id);
  std::ofstream out = open_for_writing(path);
  write_line(out, {"Run Date", "Action", "Symbol", "Description", "Type", "Price ($)", "Quantity",
                   "Commission ($)", "Fees ($)", "Accrued Interest ($)", "Amount ($)",
                   "Cash Balance ($)", "Settlement Date"});
  for (const HistoryRow& r : rows) {
    const bool trade = !r.symbol.empty();
    write_line(out, {us_date(r.run_date), r.action, r.symbol, r.description, "Cash",
                     trade ? fmt::format("{:.2f}", r.price) : "", trade ? quantity(r.quantity) : "",
                     "", trade ? "0.00" : "", "", fmt::format("{:.2f}", r.amount),
                     r.cash_balance ? fmt::format("{:.2f}", *r.cash_balance) : "Processing",
                     us_date(r.settlement_date)});
  }
  return path.string();
}

std::string write_lookup(const fs::path& dir) {
  const fs::path path = dir / "lookup.csv";
  std::ofstream out = open_for_writing(path);
  write_line(out, {"Symbol", "Description", "Category", "number_of_shares", "PE(TTM)",
                   "Yield (TTM)", "current_price"});
  for (const Security& s : securities()) {
    if (!s.in_lookup_file) continue;
    write_line(out, {s.symbol, s.description, s.category, "", optional_number(s.pe_ttm),
                     s.yield_ttm ? optional_number(s.yield_ttm) + "%" : "", ""});
  }
  return path.string();
}

std::string write_yields(const fs::path& dir) {
  const fs::path path = dir / "yields.csv";
  std::ofstream out = open_for_writing(path);
  write_line(out, {"Symbol", "Description", "30-day SEC yield", "12-month yield"});
  for (const Security& s : securities()) {
    if (!s.yield_30_day_sec) continue;
    write_line(out, {s.symbol, s.description, optional_number(s.yield_30_day_sec) + "%",
                     s.yield_ttm ? optional_number(s.yield_ttm) + "%" : ""});
  }
  return path.string();
}

}  // namespace

InputFiles write_input_files(const Ledger& ledger, const fs::path& dir) {
  fs::create_directories(dir);
  InputFiles out;
  for (const PositionsExport& e : ledger.exports) out.positions.push_back(write_positions(e, dir));
  for (const auto& [account_id, rows] : ledger.history) {
    out.histories.push_back(write_history(account_id, rows, dir));
  }
  out.lookup = write_lookup(dir);
  out.yields = write_yields(dir);
  return out;
}

}  // namespace zarn::demo
