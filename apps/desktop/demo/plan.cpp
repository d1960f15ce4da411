/*
 * Holds the demo portfolio as constant tables written in story dates, and moves them to the dates
 * of a given build. date_demo works out one shift in whole weeks, stores it, and then fills the
 * moved trades and cash movements through dated, which reads that stored shift. first_day,
 * last_day, export_days, built_at, trades and cash_movements read the same stored state and throw
 * std::logic_error until date_demo has run; the other tables can be read at any time. Accounts and
 * symbols are joined by their text across the tables, so a spelling has to agree everywhere.
 */
#include "plan.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <vector>

#include "calendar.hpp"

namespace zarn::demo {

namespace {

// Openings, trades and cash movements all name their account through these constants, so an id is
// changed here alone.
constexpr std::string_view kTaxable = "Y82640173";
constexpr std::string_view kRoth = "R55310942";
constexpr std::string_view kRollover = "V67204418";

// The last column is the opening money-market balance. It is held here because kOpenings has no
// money-market row.
constexpr std::array kAccounts = {
    Account{kTaxable, "Individual Brokerage", "Taxable Brokerage", 25000},
    Account{kRoth, "Roth IRA", "Roth IRA", 2000},
    Account{kRollover, "Rollover IRA", "Rollover IRA (old 401k)", 5000},
};

// symbol, description, category; start price, yearly drift and volatility, beta;
// P/E, trailing yield, 30-day SEC yield.
// clang-format off
constexpr std::array kSecurities = {
    Security{kMoneyMarket, "HELD IN MONEY MARKET", "Money Market - Cash & Cash Equivalents",
             1, 0, 0, 0, {}, 4.38, 4.12},
    Security{"HLVBX", "HALVARD TOTAL BOND INDEX FUND", "Bond Fund - Fixed Income",
             9.80, 0.005, 0.035, 0.05, {}, 3.71, 4.05},
    Security{"HLTIX", "HALVARD SHORT-TERM TREASURY INDEX FUND", "Bond Fund - Fixed Income",
             10.10, 0.01, 0.015, 0, {}, 4.10, 3.92},
    Security{"QSTRX", "QUARRY STREET ULTRA-SHORT INCOME FUND", "Mutual Fund - Fixed Income",
             9.95, 0.004, 0.006, 0, {}, 4.61, 4.48},
    Security{"KSTV", "KESTREL STABLE INCOME ETF", "ETF - Fixed Income",
             25.20, 0.006, 0.01, 0.02, {}, 4.35, 4.21},
    Security{"HLTSX", "HALVARD TOTAL STOCK MARKET INDEX FUND", "Mutual Fund - U.S. Equity",
             145.00, 0, 0.02, 1.0, {}, 1.28, 1.24},
    Security{"HLINX", "HALVARD INTERNATIONAL INDEX FUND", "Mutual Fund - International Equity",
             22.00, 0.01, 0.06, 0.8, {}, 2.90, 2.78},
    Security{"ORLG", "ORRIN LARGE CAP ETF", "ETF - U.S. Equity",
             520.00, 0.01, 0.02, 1.02, 26.4, 1.21, 1.17},
    Security{"ORSM", "ORRIN SMALL CAP ETF", "ETF - U.S. Equity",
             215.00, -0.01, 0.10, 1.2, 18.9, 1.35, 1.29},
    Security{"OREM", "ORRIN EMERGING MARKETS ETF", "ETF - International Equity",
             44.00, 0, 0.10, 0.9, 14.1, 2.60, 2.47},
    Security{"ORGD", "ORRIN GOLD TRUST", "ETF - Alternatives",
             230.00, 0.08, 0.14, 0.1, {}, {}, {}},
    Security{"ORRE", "ORRIN REAL ESTATE ETF", "ETF - Alternatives",
             88.00, 0, 0.12, 0.8, 33.0, 3.70, 3.52},
    Security{"QLMT", "QUILLMOT SYSTEMS INC", "Stock - U.S. Equity",
             180.00, 0.12, 0.30, 1.3, 41.2, {}, {}},
    Security{"BRVK", "BRAVIK MEDICAL CORP", "Stock - U.S. Equity",
             95.00, 0.03, 0.22, 0.8, 22.7, 1.10, 1.08},
    Security{"TNDL", "TINDALE FOODS CO", "Stock - U.S. Equity",
             62.00, 0.02, 0.15, 0.5, 17.3, 3.20, 3.14},
    Security{"KOVR", "KOVERA ENERGY CORP", "Stock - U.S. Equity",
             48.00, -0.06, 0.28, 0.9, 11.8, 4.40, 4.31},
    Security{"NWLD", "NORTHWOLD BANCORP", "Stock - U.S. Equity",
             71.00, 0.04, 0.22, 1.1, 12.6, 2.70, 2.66},
    Security{"LUMF", "LUMIFORD GROUP ADR", "Stock - International Equity",
             33.00, 0.02, 0.25, 0.9, 15.9, 2.10, 2.02},
    Security{"PELM", "PELHAM RETAIL GROUP INC", "Stock - U.S. Equity",
             41.00, -0.15, 0.32, 1.1, 9.4, {}, {}},
    Security{"ASTQ", "ASTERQ ROBOTICS INC", "Stock - U.S. Equity",
             105.00, 0.10, 0.38, 1.4, {}, {}, {}, false},
};
// clang-format on

constexpr std::array kOpenings = {
    Opening{kTaxable, "HLTSX", 620, 118.40},   Opening{kTaxable, "ORLG", 150, 402.00},
    Opening{kTaxable, "HLINX", 2400, 19.60},   Opening{kTaxable, "QLMT", 240, 96.50},
    Opening{kTaxable, "BRVK", 300, 88.10},     Opening{kTaxable, "TNDL", 350, 58.75},
    Opening{kTaxable, "KOVR", 500, 51.20},     Opening{kTaxable, "NWLD", 280, 54.30},
    Opening{kTaxable, "LUMF", 600, 29.40},     Opening{kTaxable, "PELM", 600, 46.80},
    Opening{kTaxable, "QSTRX", 3000, 9.97},    Opening{kTaxable, "HLTIX", 2500, 10.05},
    Opening{kRoth, "ORLG", 90, 380.00},        Opening{kRoth, "ORSM", 160, 188.00},
    Opening{kRoth, "OREM", 700, 41.50},        Opening{kRoth, "ORGD", 60, 176.00},
    Opening{kRollover, "HLVBX", 14000, 10.30}, Opening{kRollover, "KSTV", 2400, 25.00},
    Opening{kRollover, "ORRE", 450, 81.00},
};

// The story of the period: an exit redeployed within days, a trim whose
// proceeds are only partly reinvested, a purchase in the dip paid for by a
// sale two days later, a sale left in cash, and the retirement accounts'
// contributions and rebalancing.
constexpr std::array kTrades = {
    Trade{ymd(2025, 7, 22), kTaxable, "ORLG", 0, 5000},
    Trade{ymd(2025, 9, 9), kTaxable, "PELM", 0, 0, true},
    Trade{ymd(2025, 9, 12), kTaxable, "ASTQ", 0, 9000},
    Trade{ymd(2025, 9, 15), kTaxable, "HLTSX", 0, 7500},
    Trade{ymd(2025, 11, 18), kTaxable, "ORLG", 0, 5000},
    Trade{ymd(2026, 1, 21), kTaxable, "QLMT", -60},
    Trade{ymd(2026, 1, 26), kTaxable, "NWLD", 0, 7000},
    Trade{ymd(2026, 3, 3), kTaxable, "ORLG", 0, 5000},
    Trade{ymd(2026, 4, 8), kTaxable, "LUMF", 300},
    Trade{ymd(2026, 4, 10), kTaxable, "HLTIX", 0, -10000},
    Trade{ymd(2026, 6, 23), kTaxable, "ORLG", 0, 5000},
    Trade{ymd(2026, 8, 25), kTaxable, "HLINX", 0, 4000},
    Trade{ymd(2026, 10, 14), kTaxable, "KOVR", -150},
    // Payroll put to work in the last fortnight, when exports come daily: the
    // holdings' charts show these trades on their points.
    Trade{ymd(2026, 11, 24), kTaxable, "HLTSX", 0, 3000},
    Trade{ymd(2026, 12, 1), kTaxable, "BRVK", 20},
    Trade{ymd(2025, 7, 3), kRoth, "ORSM", 0, 500},
    Trade{ymd(2025, 8, 5), kRoth, "ORSM", 0, 500},
    Trade{ymd(2025, 9, 4), kRoth, "ORSM", 0, 500},
    Trade{ymd(2025, 10, 3), kRoth, "ORSM", 0, 500},
    Trade{ymd(2025, 11, 5), kRoth, "ORSM", 0, 500},
    Trade{ymd(2025, 12, 3), kRoth, "ORSM", 0, 500},
    Trade{ymd(2026, 1, 8), kRoth, "ORLG", 0, 4000},
    Trade{ymd(2026, 1, 8), kRoth, "OREM", 0, 3000},
    Trade{ymd(2026, 8, 4), kRoth, "ORGD", 0, -10000},
    Trade{ymd(2026, 8, 6), kRoth, "ORLG", 0, 6000},
    Trade{ymd(2026, 8, 6), kRoth, "OREM", 0, 4000},
    Trade{ymd(2025, 12, 10), kRollover, "HLVBX", 0, -8000},
    Trade{ymd(2025, 12, 10), kRollover, "ORRE", 0, 8000},
};

constexpr std::string_view kPayroll = "DIRECT DEPOSIT BRENNOCK LABS PAYROLL (Cash)";
constexpr std::string_view kTransferIn = "ELECTRONIC FUNDS TRANSFER RECEIVED (Cash)";

// Amounts are tied to kTrades: each 500 into the Roth account is followed two to four days later
// by a 500 purchase of ORSM, and the 7000 of 2026-01-06 by purchases of 4000 and 3000 on
// 2026-01-08. Change one side and the account's cash drifts. The rows run account by account, not
// by date overall.
constexpr std::array kOneOffMovements = {
    CashMovement{ymd(2025, 11, 3), kTaxable, "INCOMING WIRE RECEIVED (Cash)", 15000},
    CashMovement{ymd(2025, 12, 18), kTaxable, "CHECK PAID (Cash)", -1200},
    CashMovement{ymd(2026, 6, 15), kTaxable, "ELECTRONIC FUNDS TRANSFER PAID (Cash)", -6000},
    CashMovement{ymd(2026, 11, 30), kTaxable, kTransferIn, 2500, true},
    CashMovement{ymd(2025, 7, 1), kRoth, kTransferIn, 500},
    CashMovement{ymd(2025, 8, 1), kRoth, kTransferIn, 500},
    CashMovement{ymd(2025, 9, 2), kRoth, kTransferIn, 500},
    CashMovement{ymd(2025, 10, 1), kRoth, kTransferIn, 500},
    CashMovement{ymd(2025, 11, 3), kRoth, kTransferIn, 500},
    CashMovement{ymd(2025, 12, 1), kRoth, kTransferIn, 500},
    CashMovement{ymd(2026, 1, 6), kRoth, kTransferIn, 7000},
    CashMovement{ymd(2026, 3, 16), kRollover, "DIRECT DEBIT ADVISORY FEE (Cash)", -95},
    CashMovement{ymd(2026, 9, 15), kRollover, "CHECK PAID DISTRIBUTION (Cash)", -3000},
};

// Both bounds are story dates. Only the start is moved to become a day of the demo; the end serves
// to work out the shift.
constexpr text::Date kStoryStart = ymd(2025, 6, 2);
constexpr text::Date kStoryEnd = ymd(2026, 12, 1);

// What date_demo computes once. The instant is kept to the second for built_at, while last_day
// uses only its UTC date. shift_days is a multiple of 7 and is negative when the source day lies
// before the story's end.
struct Dating {
  std::chrono::sys_seconds instant;
  long long shift_days = 0;
  std::vector<Trade> trades;
  std::vector<CashMovement> movements;
};

// The one mutable state of the plan, made on first use and empty until date_demo fills it. Readers
// go through the_dating, which checks for that.
std::optional<Dating>& dating() {
  static std::optional<Dating> d;
  return d;
}

const Dating& the_dating() {
  if (!dating()) throw std::logic_error("the demo plan is not dated");
  return *dating();
}

// The one-off movements on their dated days, and payroll deposits into the
// taxable account on the first market day of each month between the first
// and the last export.
std::vector<CashMovement> dated_cash_movements() {
  // The result is not sorted by date: the one-off movements come first in table order, then the
  // payroll deposits.
  std::vector<CashMovement> out;
  for (CashMovement m : kOneOffMovements) {
    m.date = dated(m.date);
    out.push_back(m);
  }
  // The range stops the day before the last day, so no payroll lands on the last day itself. With
  // a source day of 2026-12-01 it ends on 2026-11-30 and December brings no deposit.
  const std::vector<text::Date> days =
      first_market_days_of_months(first_day(), text::add_days(last_day(), -1));
  // Starts at 1 to leave out the month the demo begins in, whose cash is already in the opening
  // balance. An empty list adds nothing.
  for (std::size_t i = 1; i < days.size(); ++i) {
    out.push_back(CashMovement{days[i], kTaxable, kPayroll, 1500});
  }
  return out;
}

// Copies each constant row and moves only its date. The table's order is kept, which is by account
// and then by date.
std::vector<Trade> dated_trades() {
  std::vector<Trade> out;
  for (Trade t : kTrades) {
    t.date = dated(t.date);
    out.push_back(t);
  }
  return out;
}

// These symbol lists are named constants because a Sleeve holds only a span into its list, so the
// list must live as long as kSleeves. Together the three lists name each entry of kSecurities
// exactly once; a new security needs a place in one of them.
constexpr std::array<std::string_view, 6> kCore = {"HLTSX", "ORLG", "HLINX",
                                                   "ORSM",  "OREM", "ORRE"};
// Membership goes by symbol and not by category: ORGD is here and ORRE in the core list, though
// both are "ETF - Alternatives".
constexpr std::array<std::string_view, 6> kDefense = {kMoneyMarket, "HLVBX", "HLTIX",
                                                      "QSTRX",      "KSTV",  "ORGD"};
// Covers what is held at any time in the story: PELM is sold off on 2025-09-09 and ASTQ is first
// bought on 2025-09-12, yet both are listed.
constexpr std::array<std::string_view, 8> kConviction = {"QLMT", "BRVK", "TNDL", "KOVR",
                                                         "NWLD", "LUMF", "ASTQ", "PELM"};

// The program's three default sleeves, with fixed ids so that every build
// writes the same file.
constexpr std::array kSleeves = {
    Sleeve{"3f6c2a9e-8d41-4b7a-9e25-61c0d4b8a713", "Core Market Exposure",
           "Foundational broad equity exposure", kCore},
    Sleeve{"a84e1f07-52c3-4d9b-b6e8-2f7a90c3d5e1", "Defense & Liquidity",
           "Stability, income, and drawdown control", kDefense},
    Sleeve{"c1d9b3e6-7a20-4f58-8c4d-95e3a6f21b08", "High-Conviction Positions",
           "Capital allocated based on specific insight or belief", kConviction},
};

constexpr std::array<std::string_view, 2> kCashLike = {"QSTRX", "KSTV"};

}  // namespace

std::span<const Account> accounts() {
  return kAccounts;
}
std::span<const Security> securities() {
  return kSecurities;
}
std::span<const Opening> openings() {
  return kOpenings;
}
// The span points into the stored dating. Another call of date_demo replaces the vectors, and
// spans handed out before it no longer hold.
std::span<const Trade> trades() {
  return the_dating().trades;
}
std::span<const CashMovement> cash_movements() {
  return the_dating().movements;
}
std::span<const Sleeve> sleeves() {
  return kSleeves;
}
std::span<const std::string_view> cashlike_symbols() {
  return kCashLike;
}

void date_demo(std::chrono::sys_seconds source_instant) {
  const text::Date source_day = text::utc_date_of(source_instant);
  // Positive when the source day is after the story's end. Ten days after gives 1 week and a shift
  // of 7; one day before gives -((1 + 6) / 7) = -1 and a shift of -7. Plain division would round
  // -1 / 7 to 0 and leave the story ending after the source day.
  const long long behind = text::days_between(kStoryEnd, source_day);
  // Whole weeks, rounded down, also for a day before the story's end.
  const long long weeks = behind >= 0 ? behind / 7 : -((-behind + 6) / 7);
  // The shift has to be stored before the lists are built, since dated, first_day and last_day
  // read it back through the_dating and would throw on an empty dating. That is why the two
  // vectors start out empty.
  dating().emplace(
      Dating{.instant = source_instant, .shift_days = weeks * 7, .trades = {}, .movements = {}});
  dating()->trades = dated_trades();
  dating()->movements = dated_cash_movements();
}

// Each story date must pass through here exactly once; a date already moved would be shifted
// twice.
text::Date dated(text::Date story_day) {
  return text::add_days(story_day, the_dating().shift_days);
}

text::Date first_day() {
  return dated(kStoryStart);
}
// The source day itself and not the moved story end, which falls zero to six days earlier. It may
// be a day the market is shut.
text::Date last_day() {
  return text::utc_date_of(the_dating().instant);
}
std::chrono::sys_seconds built_at() {
  return the_dating().instant;
}

std::vector<text::Date> export_days() {
  std::vector<text::Date> out = last_market_days_of_months(first_day(), last_day());
  // Going back 13 days gives a window of 14 calendar days with the last day included.
  const std::vector<text::Date> recent = market_days(text::add_days(last_day(), -13), last_day());
  out.insert(out.end(), recent.begin(), recent.end());
  // Added on its own because the last day need not be a market day and would then be in neither
  // list.
  out.push_back(last_day());
  // A month's end inside the last fortnight is in both lists, and the last day may be there up to
  // three times. unique drops only neighbouring duplicates, so the sort must come first.
  std::ranges::sort(out);
  const auto [end, last] = std::ranges::unique(out);
  out.erase(end, last);
  return out;
}

}  // namespace zarn::demo
