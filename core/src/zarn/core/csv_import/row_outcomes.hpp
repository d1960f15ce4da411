#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::csv {

// What became of one data row of a broker file: exactly one of these. The
// first five are kept; the others leave the row out, and it is named.
enum class RowOutcome : std::uint8_t {
  Holding,      // a position, a short one (a negative value) too
  PendingLine,  // the broker's activity not yet settled
  Trade,
  ExternalFlow,  // money moved into or out of the account
  Income,        // a dividend, interest, a fee or a tax inside the account
  Duplicate,     // the same as an earlier row of the files
  Replaced,      // a later download of the same account and date is read instead
  Skipped,       // a field the row cannot stand without is missing or unreadable
};
inline constexpr std::size_t kRowOutcomes = 8;

constexpr bool is_kept(RowOutcome outcome) {
  return outcome <= RowOutcome::Income;
}

// A data row of a broker file named in an answer, so that the user can find it
// in the file: one left out and why, or one kept with a field it could not read.
struct SkippedRow {
  std::string file;
  std::uint64_t line = 0;
  std::string row;  // what identifies it: "06/14/2024, REINVESTMENT, VTI"
  std::string reason;
  std::optional<double> amount{};  // the money it carries, where it says
};

// How many rows an answer lists; the counts say how many there were.
inline constexpr std::size_t kSkippedRowsListed = 50;

// The outcomes of the data rows of a file or a file set. Every count and sum
// is made from the outcomes recorded, one per row.
class RowTally {
 public:
  // A row kept as `outcome` (one of the kept kinds), carrying `amount`.
  void keep(RowOutcome outcome, std::optional<double> amount);
  // A row left out as `outcome` (Skipped when none is said), named.
  void skip(SkippedRow row, RowOutcome outcome = RowOutcome::Skipped);
  // A kept row with a field it could not read, named; not a second outcome.
  void note(SkippedRow row);
  // Adds another tally, naming its rows' file when they name none yet.
  void add(const RowTally& other, std::string_view file = {});

  std::size_t read() const;                                          // the rows kept
  std::size_t skipped() const;                                       // the rows left out
  double money_kept() const;                                         // to the cent
  double money_left_out() const;                                     // to the cent
  const std::vector<SkippedRow>& listed() const { return listed_; }  // the first left out
  const std::vector<SkippedRow>& noted() const { return noted_; }    // the first noted

 private:
  static std::size_t index(RowOutcome outcome) { return static_cast<std::size_t>(outcome); }
  void record(RowOutcome outcome, std::optional<double> amount);

  std::array<std::size_t, kRowOutcomes> counts_{};
  std::array<double, kRowOutcomes> money_{};
  std::vector<SkippedRow> listed_;
  std::vector<SkippedRow> noted_;
};

// The non-empty parts joined by ", ": what identifies a row.
std::string row_identity(std::initializer_list<std::string_view> parts);

// Why a row that a stray quote ran on from is not read, if one did: "an
// unclosed quote from here to the end of the file", or "... to line 9".
std::optional<std::string> stray_quote(bool unclosed, std::uint64_t line, std::uint64_t last_line);

// "the value 'abc' is not a number"
std::string not_a_number(std::string_view value);

}  // namespace zarn::csv
