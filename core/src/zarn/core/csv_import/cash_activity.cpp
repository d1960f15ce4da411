#include "zarn/core/csv_import/cash_activity.hpp"

#include <fmt/format.h>

#include <array>
#include <utility>

#include "zarn/core/fingerprint.hpp"
#include "zarn/core/text/numbers.hpp"
#include "zarn/core/text/unicode.hpp"

namespace zarn::csv {

namespace {

// What an action text names, by the first phrase of the table it holds. A
// phrase is found as whole words ("PARTIC CONTR" is not found in "CONTRA"),
// in any case.
enum class Movement { Paid, Received, OfAmount, Inside };

// Tested in this order: a text naming both directions counts as paid. Money
// into and out of a retirement or health savings account, a transfer to or
// from another account and the tax withheld from it (money that leaves the
// portfolio for the tax office) are flows of one kind: their direction is
// their amount's sign. A tax a fund pays abroad, a dividend, interest and a
// fee are earned or paid inside the account.
constexpr std::array<std::pair<std::string_view, Movement>, 32> kPhrases{{
    {"ELECTRONIC FUNDS TRANSFER PAID", Movement::Paid},
    {"DIRECT DEBIT", Movement::Paid},
    {"WIRE PAID", Movement::Paid},
    {"CHECK PAID", Movement::Paid},
    {"ELECTRONIC FUNDS TRANSFER RECEIVED", Movement::Received},
    {"DIRECT DEPOSIT", Movement::Received},
    {"WIRE RECEIVED", Movement::Received},
    {"CHECK RECEIVED", Movement::Received},
    {"TRANSFERRED TO", Movement::OfAmount},
    {"TRANSFERRED FROM", Movement::OfAmount},
    {"CONTRIBUTION", Movement::OfAmount},
    {"PARTIC CONTR", Movement::OfAmount},
    {"EMPLOYER CONTR", Movement::OfAmount},
    {"EXCESS CONTR", Movement::OfAmount},
    {"ROLLOVER", Movement::OfAmount},
    {"DISTRIBUTION", Movement::OfAmount},
    {"NORMAL DISTR", Movement::OfAmount},
    {"EARLY DISTR", Movement::OfAmount},
    {"FOREIGN TAX", Movement::Inside},
    {"W/H", Movement::OfAmount},
    {"WITHHELD", Movement::OfAmount},
    {"WITHHOLDING", Movement::OfAmount},
    {"DIVIDEND", Movement::Inside},
    {"DIVIDENDS", Movement::Inside},
    {"INTEREST", Movement::Inside},
    {"CAP GAIN", Movement::Inside},
    {"CAPITAL GAIN", Movement::Inside},
    {"RETURN OF CAPITAL", Movement::Inside},
    {"FEE", Movement::Inside},
    {"FEES", Movement::Inside},
    {"TAX", Movement::Inside},
    {"LIEU", Movement::Inside},
}};

bool is_word_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Whether `phrase` occurs in `text` with no letter or digit right before or after it.
bool holds_words(std::string_view text, std::string_view phrase) {
  for (std::size_t at = text.find(phrase); at != std::string_view::npos;
       at = text.find(phrase, at + 1)) {
    const std::size_t end = at + phrase.size();
    if ((at == 0 || !is_word_char(text[at - 1])) &&
        (end == text.size() || !is_word_char(text[end])))
      return true;
  }
  return false;
}

std::optional<Movement> movement_of(std::string_view action) {
  const std::string upper = text::to_upper(action);
  for (const auto& [phrase, movement] : kPhrases) {
    if (holds_words(upper, phrase)) return movement;
  }
  if (is_reinvestment(action)) return Movement::Inside;
  return std::nullopt;
}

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
  switch (movement_of(action).value_or(Movement::Inside)) {
    case Movement::Paid:
      return CashDirection::Paid;
    case Movement::Received:
      return CashDirection::Received;
    case Movement::OfAmount:
      return CashDirection::OfAmount;
    case Movement::Inside:
      return std::nullopt;
  }
  return std::nullopt;
}

bool is_income(std::string_view action) {
  return movement_of(action) == Movement::Inside;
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
