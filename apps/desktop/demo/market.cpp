/*
 * Simulates daily closes for a benchmark and the plan's securities once, in the constructor, and
 * then answers price queries from memory. A day's market return moves the benchmark and, scaled by
 * beta, the securities, which add their own drift and noise. The seed and the order of the draws
 * are fixed, so the same plan gives the same prices. The stored series run parallel to days_,
 * index for index.
 */
#include "market.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <stdexcept>

#include "calendar.hpp"
#include "plan.hpp"

namespace zarn::demo {

namespace {

// Chosen among the first few seeds for a walk that reads like an ordinary
// stretch of markets: a modest gain overall, the sold stock lagging.
constexpr std::uint64_t kSeed = 40;
constexpr double kTradingDays = 252;
constexpr double kMarketDrift = 0.08;
constexpr double kMarketVolatility = 0.15;
constexpr double kBenchmarkStart = 5480;

// The dip, on days of the story: three weeks of heavy selling, then two
// months of recovery.
constexpr text::Date kDipStart = ymd(2026, 4, 6);
constexpr text::Date kDipEnd = ymd(2026, 4, 24);
constexpr text::Date kRecoveryEnd = ymd(2026, 6, 19);
// Daily additions to the log return: 15 market days of -0.011 sum to -0.165, a factor of about
// 0.85, and 40 days of 0.0032 bring back 0.128.
constexpr double kDipDaily = -0.011;
constexpr double kRecoveryDaily = 0.0032;

// Standard normal draws by Box-Muller over the raw 64-bit engine, so that the
// sequence does not depend on the library's distribution classes.
class Normal {
 public:
  explicit Normal(std::uint64_t seed) : engine_(seed) {}
  double next() {
    // The shift leaves 53 bits, as many as a double holds exactly. Adding 1 keeps u1 above zero,
    // where the logarithm would be infinite.
    const double u1 = (static_cast<double>(engine_() >> 11) + 1.0) * 0x1.0p-53;
    const double u2 = static_cast<double>(engine_() >> 11) * 0x1.0p-53;
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
  }

 private:
  std::mt19937_64 engine_;
};

double market_shock(text::Date day) {
  if (day >= dated(kDipStart) && day <= dated(kDipEnd)) return kDipDaily;
  if (day > dated(kDipEnd) && day <= dated(kRecoveryEnd)) return kRecoveryDaily;
  return 0;
}

double cents(double v) {
  return std::round(v * 100) / 100;
}

}  // namespace

Market::Market() : days_(market_days(first_day(), last_day())) {
  Normal normal(kSeed);
  // Drift grows with time but volatility with its square root: 0.15 a year is about 0.0094 a day.
  const auto per_day = [](double yearly) { return yearly / kTradingDays; };
  const auto daily_vol = [](double yearly) { return yearly / std::sqrt(kTradingDays); };
  std::vector<double> level(securities().size(), 0.0);
  double market_level = 0;
  for (std::size_t t = 0; t < days_.size(); ++t) {
    double market_return = 0;
    if (t > 0) {
      market_return = per_day(kMarketDrift) + daily_vol(kMarketVolatility) * normal.next() +
                      market_shock(days_[t]);
    }
    market_level += market_return;
    benchmark_.push_back(cents(kBenchmarkStart * std::exp(market_level)));
    for (std::size_t i = 0; i < securities().size(); ++i) {
      const Security& s = securities()[i];
      // Drawn on the first day as well, though unused there. Dropping a draw or adding a security
      // shifts the sequence and with it the later prices.
      const double own = normal.next();
      if (t > 0) {
        level[i] += per_day(s.drift) + s.beta * market_return + daily_vol(s.volatility) * own;
      }
      // level is a running sum of log returns and stays unrounded, so rounding to cents does not
      // build up from day to day.
      closes_[std::string(s.symbol)].push_back(cents(s.start_price * std::exp(level[i])));
    }
  }
}

double Market::close(std::string_view symbol, text::Date day) const {
  const auto series = closes_.find(symbol);
  // Finds the first market day after the one asked for and steps back one, so a Saturday gets
  // Friday's close. A date before the first market day has nothing to step back to and throws.
  const auto after = std::upper_bound(days_.begin(), days_.end(), day);
  if (series == closes_.end() || after == days_.begin() || day > last_day()) {
    throw std::logic_error("no demo close for " + std::string(symbol) + " on " +
                           text::format_date(day));
  }
  return series->second[static_cast<std::size_t>(after - days_.begin() - 1)];
}

// A range that covers no market day gives an empty list, not an exception.
std::vector<host::commands::ChartClose> Market::closes(std::string_view symbol, text::Date from,
                                                       text::Date to) const {
  std::vector<host::commands::ChartClose> out;
  for (const text::Date d : days_) {
    if (d >= from && d <= to) out.push_back({d, close(symbol, d)});
  }
  return out;
}

std::vector<host::commands::ChartClose> Market::benchmark_closes() const {
  std::vector<host::commands::ChartClose> out;
  for (std::size_t t = 0; t < days_.size(); ++t) out.push_back({days_[t], benchmark_[t]});
  return out;
}

}  // namespace zarn::demo
