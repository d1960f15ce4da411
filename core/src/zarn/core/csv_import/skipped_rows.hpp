#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::csv {

// A data row of a broker file that was not read, named so that the user can
// find it in the file and tell a footnote from a lost trade.
struct SkippedRow {
  std::string file;
  std::uint64_t line = 0;
  std::string row;  // what identifies it: "06/14/2024, REINVESTMENT, VTI"
  std::string reason;
};

// How many skipped rows an answer lists; the count says how many there were.
inline constexpr std::size_t kSkippedRowsListed = 50;

// The data rows of a file or a file set: read, or skipped and named.
struct RowTally {
  std::size_t read = 0;
  std::size_t skipped = 0;
  std::vector<SkippedRow> listed;  // the first kSkippedRowsListed of the skipped

  void skip(SkippedRow row);
  // Adds another tally, naming its rows' file when they name none yet.
  void add(const RowTally& other, std::string_view file = {});
};

// The non-empty parts joined by ", ": what identifies a row.
std::string row_identity(std::initializer_list<std::string_view> parts);

// Why a row that a stray quote ran on from is not read, if one did: "an
// unclosed quote from here to the end of the file", or "... to line 9".
std::optional<std::string> stray_quote(bool unclosed, std::uint64_t line, std::uint64_t last_line);

// "the value 'abc' is not a number"
std::string not_a_number(std::string_view value);

}  // namespace zarn::csv
