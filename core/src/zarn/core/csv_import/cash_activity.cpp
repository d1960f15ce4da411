#include "zarn/core/csv_import/cash_activity.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <utility>

#include "zarn/core/fingerprint.hpp"
#include "zarn/core/text/numbers.hpp"
#include "zarn/core/text/unicode.hpp"

namespace zarn::csv {

namespace {

// Tested in this order: a text naming both directions counts as paid. Money
// into and out of a retirement or health savings account is a flow of the
// same kind; its direction is its amount's sign.
constexpr std::array<std::pair<std::string_view, CashDirection>, 16> kPhrases{{
    {"ELECTRONIC FUNDS TRANSFER PAID", CashDirection::Paid},
    {"DIRECT DEBIT", CashDirection::Paid},
    {"WIRE PAID", CashDirection::Paid},
    {"CHECK PAID", CashDirection::Paid},
    {"ELECTRONIC FUNDS TRANSFER RECEIVED", CashDirection::Received},
    {"DIRECT DEPOSIT", CashDirection::Received},
    {"WIRE RECEIVED", CashDirection::Received},
    {"CHECK RECEIVED", CashDirection::Received},
    {"CONTRIBUTION", CashDirection::OfAmount},
    {"PARTIC CONTR", CashDirection::OfAmount},
    {"EMPLOYER CONTR", CashDirection::OfAmount},
    {"ROLLOVER", CashDirection::OfAmount},
    {"DISTRIBUTION", CashDirection::OfAmount},
    {"NORMAL DISTR", CashDirection::OfAmount},
    {"EARLY DISTR", CashDirection::OfAmount},
    {"EXCESS CONTR", CashDirection::OfAmount},
}};

// Money the account earns or pays inside itself: no flow in or out.
constexpr std::array<std::string_view, 11> kIncomePhrases{
    "DIVIDEND", "INTEREST", "CAP GAIN",    "CAPITAL GAIN", "RETURN OF CAPITAL", "FEE",
    "TAX",      "WITHHELD", "WITHHOLDING", "LIEU",         "REINVEST",
};

bool equals_ascii_ignore_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::optional<CashDirection> cash_direction(std::string_view action) {
  const std::string upper = text::to_upper(action);
  for (const auto& [phrase, direction] : kPhrases) {
    if (upper.find(phrase) != std::string::npos) return direction;
  }
  return std::nullopt;
}

bool is_income(std::string_view action) {
  const std::string upper = text::to_upper(action);
  return std::ranges::any_of(kIncomePhrases, [&](std::string_view phrase) {
    return upper.find(phrase) != std::string::npos;
  });
}

std::string_view cash_flow_status(std::string_view cash_balance) {
  const std::string_view balance = text::trim(cash_balance);
  if (balance.empty() || equals_ascii_ignore_case(balance, "processing") ||
      !text::parse_money_text(balance)) {
    return "processing";
  }
  return "posted";
}

std::string cash_flow_fingerprint_text(std::string_view account_id, std::string_view effective_date,
                                       std::string_view action, std::string_view description,
                                       double amount) {
  return fmt::format("{}|{}|{}|{}|{}", account_id, effective_date, action, description,
                     text::format_fixed(amount, 2));
}

std::expected<ParsedCashFlow, std::string> cash_flow_from_record(const TransactionRecord& record,
                                                                 std::string_view account_id,
                                                                 bool has_cash_balance) {
  const std::optional<CashDirection> direction = cash_direction(record.action);
  if (!text::trim(record.symbol).empty() || !direction) {
    return std::unexpected("not a cash movement");
  }
  const std::string_view amount_text = text::trim(record.amount);
  if (amount_text.empty()) return std::unexpected("no amount");
  const std::optional<double> amount = text::parse_money_text(amount_text);
  if (!amount) return std::unexpected(not_a_number(amount_text));
  const std::string_view status =
      has_cash_balance ? cash_flow_status(record.cash_balance) : "posted";
  const bool posted = status == "posted";

  // A posted flow is dated by its settlement; a processing one by its run date.
  std::optional<std::string> effective_date;
  if (posted && !text::trim(record.settlement_date).empty()) {
    if (auto settled = parse_us_date(record.settlement_date)) effective_date = std::move(*settled);
  }
  if (!effective_date) {
    auto run = parse_us_date(record.run_date);
    if (!run) return std::unexpected(not_a_date(record.run_date));
    effective_date = std::move(*run);
  }

  const std::string_view action = text::trim(record.action);
  const std::string fingerprint_text = cash_flow_fingerprint_text(
      account_id, *effective_date, action, text::trim(record.description), *amount);
  return ParsedCashFlow{
      .effective_date = std::move(*effective_date),
      .status = std::string(status),
      .description = std::string(action),
      .account_id = std::string(account_id),
      .source_fingerprint = source_fingerprint(fingerprint_text),
      .amount = *amount,
      .is_withdrawal = *direction == CashDirection::Paid ||
                       (*direction == CashDirection::OfAmount && *amount < 0),
      .is_posted = posted,
  };
}

}  // namespace zarn::csv
