/*
 * Builds the broker's two kinds of CSV export from plain rows, for tests to import. Each row goes
 * through the small formatters for money, percentages, quantities and dates, and then through the
 * CSV line builder, which quotes fields where needed. The order of values in a row's line must
 * match the header line written by the public function for that file, since nothing else ties the
 * two together.
 */
#include "zarn/testkit/broker_files.hpp"

#include <fmt/format.h>

#include <cmath>
#include <fstream>
#include <stdexcept>

namespace zarn::testing {

namespace fs = std::filesystem;

namespace {

// A field quoted when it holds a separator or a quote.
std::string field(std::string_view text) {
  if (text.find_first_of(",\"") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (const char c : text) {
    // A quote inside a quoted field is doubled, so 5" disc is written as "5"" disc".
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

// $1,234.56 as the broker writes money; `signed_plus` adds "+" to gains.
std::string money(double v, bool signed_plus = false) {
  // Rounded before the sign is chosen, so that -0.004 comes out as $0.00 and not as -$0.00.
  const double cents = std::round(std::abs(v) * 100) / 100;
  std::string digits = fmt::format("{:.2f}", cents);
  // Commas go in from the right, three digits at a time: in 1234567.00 the point is at 7, so they
  // are inserted at 4 and then at 1, giving 1,234,567.00. The loop stops at 0 so that no comma
  // leads the number.
  for (auto i = static_cast<std::ptrdiff_t>(digits.find('.')) - 3; i > 0; i -= 3) {
    digits.insert(static_cast<std::size_t>(i), ",");
  }
  const std::string_view sign = v < 0 && cents > 0 ? "-" : signed_plus ? "+" : "";
  return fmt::format("{}${}", sign, digits);
}

// The format brings its own minus, so only the plus is added here: 20 becomes +20.00%.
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

std::ofstream open_for_writing(const fs::path& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path.string());
  return out;
}

std::string position_line(const PositionRow& r) {
  // A cash row holds dollars in its quantity, so that goes under Current Value, and the price,
  // gain and cost columns stay empty.
  if (r.cash) {
    return csv_line({r.account_id, r.account_name, r.symbol, r.description, "", "",
                     money(r.quantity), "", "", "", ""});
  }
  // Ten shares at 12 with a cost basis of 100 give a value of $120.00, a gain of +$20.00 or
  // +20.00%, and an average cost of $10.00. Quantity and cost basis are both divisors, so neither
  // may be zero here.
  const double value = r.quantity * r.last_price;
  const double gain = value - r.cost_basis;
  return csv_line({r.account_id, r.account_name, r.symbol, r.description, quantity(r.quantity),
                   money(r.last_price), money(value), money(gain, true),
                   percent(gain / r.cost_basis * 100), money(r.cost_basis),
                   money(r.cost_basis / r.quantity)});
}

std::string history_line(const HistoryRow& r) {
  // An empty symbol marks a cash movement, whose price, quantity and fees are left blank instead
  // of being written as zeros.
  const bool trade = !r.symbol.empty();
  return csv_line({us_date(r.run_date), r.action, r.symbol, r.description, "Cash",
                   trade ? fmt::format("{:.2f}", r.price) : "", trade ? quantity(r.quantity) : "",
                   "", trade ? "0.00" : "", "", fmt::format("{:.2f}", r.amount),
                   r.cash_balance ? fmt::format("{:.2f}", *r.cash_balance) : "Processing",
                   us_date(r.settlement_date)});
}

}  // namespace

// The fields are views, so the temporary strings callers pass need to live only until the call's
// full expression ends; the returned line is a copy.
std::string csv_line(std::initializer_list<std::string_view> fields) {
  std::string out;
  bool first = true;
  for (const std::string_view f : fields) {
    if (!first) out += ',';
    out += field(f);
    first = false;
  }
  return out + '\n';
}

fs::path write_positions_file(const fs::path& dir, text::Date day,
                              std::span<const PositionRow> rows,
                              std::chrono::system_clock::time_point saved_at) {
  const fs::path path = dir / fmt::format("Portfolio_Positions_{}.csv", text::format_date(day));
  {
    std::ofstream out = open_for_writing(path);
    out << csv_line({"Account Number", "Account Name", "Symbol", "Description", "Quantity",
                     "Last Price", "Current Value", "Total Gain/Loss Dollar",
                     "Total Gain/Loss Percent", "Cost Basis Total", "Average Cost Basis"});
    for (const PositionRow& r : rows) out << position_line(r);
  }
  // Set only after the block above has closed the stream, because its last flush would otherwise
  // stamp the file with the current time again.
  fs::last_write_time(path, std::chrono::file_clock::from_sys(saved_at));
  return path;
}

fs::path write_history_file(const fs::path& dir, std::string_view account_id,
                            std::span<const HistoryRow> rows) {
  const fs::path path = dir / fmt::format("History_for_Account_{}.csv", account_id);
  std::ofstream out = open_for_writing(path);
  out << csv_line({"Run Date", "Action", "Symbol", "Description", "Type", "Price ($)", "Quantity",
                   "Commission ($)", "Fees ($)", "Accrued Interest ($)", "Amount ($)",
                   "Cash Balance ($)", "Settlement Date"});
  for (const HistoryRow& r : rows) out << history_line(r);
  return path;
}

}  // namespace zarn::testing
