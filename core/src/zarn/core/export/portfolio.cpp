/*
 * Reads the portfolio summary and, for each symbol in it, its holdings, and shapes both into rows
 * for display. export_portfolio runs the symbol query and calls account_rows for each result; that
 * returns the positions and whether any has a cost, which helps decide if the symbol's totals are
 * known. Account figures other than the value become texts here, with "--" for an unknown gain,
 * while symbol totals stay numbers. Both queries are read by column position, so each SELECT list
 * and its reader must change together.
 */
#include "zarn/core/export/portfolio.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "zarn/core/error.hpp"
#include "zarn/core/holding_cost.hpp"
#include "zarn/core/pending_activity.hpp"
#include "zarn/core/sqlite/row.hpp"
#include "zarn/core/text/numbers.hpp"

namespace zarn {

namespace {

// Quantities and costs smaller than this in magnitude are shown as none; it also keeps near-zero
// quantities out of the division for the purchase price.
constexpr double kZero = 1e-9;

// SQLite sorts NULL below every number, so with DESC a symbol without a total value comes last,
// after negative ones, though it is exported as 0.
std::string symbols_sql() {
  return fmt::format(
      "SELECT symbol, description, category, total_quantity, total_value, total_cost_basis, "
      "total_gain_loss, gain_loss_percent, num_accounts, current_price, trailing_pe, "
      "trailing_yield, yield_30_day_sec, number_of_shares, estimated_annual_income_trailing, "
      "estimated_annual_income_30day FROM portfolio_summary WHERE {} ORDER BY total_value DESC",
      kListedRowsCondition);
}

constexpr std::string_view kAccountsSql =
    "SELECT account_name, quantity, cost_basis, current_value, last_price, "
    "total_gain_loss_dollars, total_gain_loss_percent FROM holdings WHERE symbol = ?1 "
    "ORDER BY current_value DESC";

// The minus sign the page writes before a negative amount's "$" (U+2212).
constexpr std::string_view kMinus = "\u2212";

// A comma every three digits before the point, as the page groups figures;
// built by appending, which g++ 12 does not mistake for an overlapping copy.
std::string grouped(std::string_view digits) {
  // Commas are placed by the digits left before the point: in "1234.50" the point is at 4, so one
  // goes in at i = 1, where 4 - 1 = 3. A sign would be counted as a digit, hence callers pass
  // magnitudes.
  const std::size_t point = std::min(digits.find('.'), digits.size());
  std::string out;
  for (std::size_t i = 0; i < point; ++i) {
    if (i > 0 && (point - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  out += digits.substr(point);
  return out;
}

// "$1,234.50": the magnitude in cents.
std::string grouped_dollars(double magnitude) {
  return "$" + grouped(text::format_fixed(magnitude, 2));
}

std::string or_dashes(const std::optional<double>& v, std::string (*format)(double)) {
  return v ? format(*v) : "--";
}

// The symbol's positions, and whether any of them has a cost.
std::pair<std::vector<PortfolioAccountRow>, bool> account_rows(db::Connection& conn,
                                                               const std::string& symbol,
                                                               const std::string& description) {
  bool any_cost = false;
  const bool cash = is_cash_position(symbol);
  std::vector<PortfolioAccountRow> rows =
      conn.query_all<PortfolioAccountRow>(kAccountsSql, {symbol}, [&](const db::Row& r) {
        const double quantity = r.get_opt_double(1).value_or(0);
        const double value = r.get_opt_double(3).value_or(0);
        const std::optional<double> cost = holding_cost(symbol, value, r.get_opt_double(2));
        const double cost_basis = cost.value_or(0);
        // Collects over all the positions through the capture, so its value is final only once
        // query_all has returned.
        any_cost = any_cost || cost.has_value();
        // Without a cost, a gain stored from the file is no gain either; cash
        // gains nothing.
        const bool unknown = gain_unknown(symbol, cost.has_value());
        // Cash is tested first, so it shows "$0.00" and "+0.00%" whatever the holding stores, even
        // a NULL.
        const auto known = [&](int column) -> std::optional<double> {
          if (cash) return 0.0;
          return unknown ? std::nullopt : r.get_opt_double(column);
        };
        // A missing cost was replaced by 0 above, so an unknown one would otherwise show as a
        // price of "$0.00". A known cost of 1,000 over 8 units gives "$125.00".
        const bool no_purchase_price = std::abs(quantity) < kZero || unknown;
        return PortfolioAccountRow{
            .account = r.get_text(0),
            .description = description,
            .current_value = round_cents(value),
            .quantity = quantity_text(quantity),
            .last_price = or_dashes(r.get_opt_double(4), money_text),
            .gain_loss = or_dashes(known(5), signed_dollar_text),
            .gain_loss_percent = or_dashes(known(6), percent_text),
            .cost_basis = std::abs(cost_basis) < kZero ? "--" : money_text(cost_basis),
            .purchase_price = no_purchase_price ? "--" : money_text(cost_basis / quantity),
        };
      });
  return {std::move(rows), any_cost};
}

}  // namespace

std::string quantity_text(double quantity) {
  if (std::abs(quantity) < kZero) return {};
  // Grouped like every other figure, the fraction's trailing zeros dropped.
  std::string digits = text::format_fixed(std::abs(quantity), 3);
  while (digits.ends_with('0')) digits.pop_back();
  // The point stops the loop above, so the zeros of a whole number survive: 5150 goes from
  // "5150.000" to "5150." and here to "5150".
  if (digits.ends_with('.')) digits.pop_back();
  return (quantity < 0 ? "-" : "") + grouped(digits);
}

std::string money_text(double v) {
  const std::string body = grouped_dollars(std::abs(v));
  // The test is on the rounded text: -0.004 formats as "$0.00" and so gets no minus.
  return v < 0 && body != "$0.00" ? std::string(kMinus) + body : body;
}

std::string signed_dollar_text(double v) {
  const std::string body = grouped_dollars(std::abs(v));
  // A gain of nothing is a known figure: "$0.00", never the unknown's "--".
  if (body == "$0.00") return body;
  return (v > 0 ? "+" : std::string(kMinus)) + body;
}

std::string percent_text(double v) {
  // The sign comes from the formatted digits, so zero gets a plus. Unlike the dollar texts, this
  // uses the ASCII hyphen and groups no thousands.
  const std::string digits = text::format_fixed(v, 2);
  return (digits.starts_with('-') ? digits : "+" + digits) + "%";
}

double round_cents(double v) {
  return std::round(v * 100) / 100;
}

std::vector<PortfolioSymbolRow> export_portfolio(db::Connection& conn) {
  return translate_db_errors([&] {
    return conn.query_all<PortfolioSymbolRow>(symbols_sql(), {}, [&](const db::Row& r) {
      PortfolioSymbolRow row;
      row.symbol = r.get_text(0);
      row.pending = row.symbol == kPendingActivitySymbol;
      row.description = r.get_text(1);
      bool any_cost = false;
      // Must come before the totals: any_cost decides below whether they are filled or left empty.
      std::tie(row.rows, any_cost) = account_rows(conn, row.symbol, row.description);
      row.category = r.get_opt_text(2).value_or("");
      row.total_quantity = r.get_opt_double(3).value_or(0);
      row.total_value = r.get_opt_double(4).value_or(0);
      row.cash = is_cash_position(row.symbol);
      // Cash ignores the view's cost and gain columns. If neither branch runs, the three optionals
      // stay empty, which marks them unknown and not zero.
      if (row.cash) {
        row.total_cost_basis = row.total_value;
        row.total_gain_loss = 0.0;
        row.gain_loss_percent = 0.0;
      } else if (!gain_unknown(row.symbol, any_cost)) {
        // Known when a holding has a cost; the view's sums then leave out
        // the holdings without one, for which the import stores no gain.
        row.total_cost_basis = r.get_opt_double(5).value_or(0);
        row.total_gain_loss = r.get_opt_double(6).value_or(0);
        row.gain_loss_percent = r.get_opt_double(7).value_or(0);
      }
      row.num_accounts = r.get_i64(8);
      row.current_price = r.get_opt_double(9);
      row.trailing_pe = r.get_opt_double(10);
      row.yield_12_month_trailing = r.get_opt_double(11);
      row.yield_30_day_sec = r.get_opt_double(12);
      row.number_of_shares = r.get_opt_double(13);
      row.estimated_annual_income_low = r.get_opt_double(14).value_or(0);
      row.estimated_annual_income_high = r.get_opt_double(15).value_or(0);
      return row;
    });
  });
}

}  // namespace zarn
