#include "zarn/core/csv_import/row_outcomes.hpp"

#include <fmt/format.h>

#include <cmath>

#include "zarn/core/text/unicode.hpp"

namespace zarn::csv {

void RowTally::record(RowOutcome outcome, std::optional<double> amount) {
  ++counts_[index(outcome)];
  if (amount) money_[index(outcome)] += *amount;
}

void RowTally::keep(RowOutcome outcome, std::optional<double> amount) {
  record(outcome, amount);
}

void RowTally::skip(SkippedRow row, RowOutcome outcome) {
  record(outcome, row.amount);
  if (listed_.size() < kSkippedRowsListed) listed_.push_back(std::move(row));
}

void RowTally::note(SkippedRow row) {
  if (noted_.size() < kSkippedRowsListed) noted_.push_back(std::move(row));
}

namespace {

void add_named(std::vector<SkippedRow>& to, const std::vector<SkippedRow>& from,
               std::string_view file) {
  for (const SkippedRow& row : from) {
    if (to.size() >= kSkippedRowsListed) break;
    to.push_back(row);
    if (to.back().file.empty()) to.back().file = file;
  }
}

}  // namespace

void RowTally::add(const RowTally& other, std::string_view file) {
  for (std::size_t i = 0; i < kRowOutcomes; ++i) {
    counts_[i] += other.counts_[i];
    money_[i] += other.money_[i];
  }
  add_named(listed_, other.listed_, file);
  add_named(noted_, other.noted_, file);
}

namespace {

// The sum over the kept outcomes, or over those left out.
template <bool Kept, typename T>
T over(const std::array<T, kRowOutcomes>& values) {
  T sum{};
  for (std::size_t i = 0; i < kRowOutcomes; ++i) {
    if (is_kept(static_cast<RowOutcome>(i)) == Kept) sum += values[i];
  }
  return sum;
}

}  // namespace

std::size_t RowTally::read() const {
  return over<true>(counts_);
}
std::size_t RowTally::skipped() const {
  return over<false>(counts_);
}
namespace {

// Sums of amounts given in cents, without the binary fractions they gather.
double in_cents(double sum) {
  return std::round(sum * 100) / 100;
}

}  // namespace

double RowTally::money_kept() const {
  return in_cents(over<true>(money_));
}
double RowTally::money_left_out() const {
  return in_cents(over<false>(money_));
}

namespace {

// A field of a broken row can run to the end of the file: a name shows its
// start, cut between words and marked as cut, so that what it shows is never
// taken for the whole text.
std::string shortened(std::string_view part) {
  constexpr std::size_t kLongest = 80;
  if (part.size() <= kLongest) return std::string(part);
  std::size_t cut = part.rfind(' ', kLongest);
  if (cut == std::string_view::npos || cut == 0) {
    cut = kLongest;
    while (cut > 0 && (static_cast<unsigned char>(part[cut]) & 0xC0) == 0x80) --cut;
  }
  return std::string(text::trim(part.substr(0, cut))) + "…";
}

}  // namespace

std::string row_identity(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (const std::string_view part : parts) {
    const std::string trimmed = shortened(text::trim(part));
    if (trimmed.empty()) continue;
    if (!out.empty()) out += ", ";
    out += trimmed;
  }
  return out;
}

std::optional<std::string> stray_quote(bool unclosed, std::uint64_t line, std::uint64_t last_line) {
  // No field of a broker's row holds a line break: one that does was opened
  // by a quote that the broker never closed.
  if (unclosed) return "an unclosed quote from here to the end of the file";
  if (last_line > line) return fmt::format("an unclosed quote from here to line {}", last_line);
  return std::nullopt;
}

std::string not_a_number(std::string_view value) {
  return fmt::format("the value '{}' is not a number", shortened(text::trim(value)));
}

}  // namespace zarn::csv
