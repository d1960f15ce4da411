#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::csv {

// One record and where it starts in the text (1-based line, 0-based byte).
struct Record {
  std::vector<std::string> fields;
  std::uint64_t line = 0;
  std::uint64_t byte = 0;
  std::uint64_t last_line = 0;  // where it ends: a later line when a quoted field holds a break
  bool unclosed_quote = false;  // a quote opened in it runs to the end of the text
};

// Whether a record after the header is a data row: lines of one cell (a
// title, the broker's disclaimer, "Date downloaded ...") and rows of bare
// commas are not.
bool is_data(const Record& record);

// A broker row holds a few hundred bytes; a record far longer is no row of
// theirs, and reading it on would only cost time and memory.
inline constexpr std::size_t kMaxRecordBytes = std::size_t{1} << 20;

// The delimiter of a CSV text: a comma, or the semicolon or tab a
// spreadsheet re-saves with where the comma is the decimal mark. Found as
// the one that separates most fields on some line of the text's start,
// outside quotes; a comma on a tie.
char delimiter_of(std::string_view text);

// Splits delimited text (see delimiter_of) into records. A field in double quotes may hold
// delimiters, line breaks and doubled quotes; text after a closing quote is kept
// as part of the field. "\n", "\r\n" and "\r" end a record; a blank line
// gives no record. Fields are returned as they stand (no trimming).
// A record longer than kMaxRecordBytes throws CoreError::Csv.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text), delimiter_(delimiter_of(text)) {}
  std::optional<Record> next();

 private:
  std::string_view text_;
  char delimiter_;
  std::size_t pos_ = 0;
  std::uint64_t line_ = 1;
  std::size_t width_ = 0;  // fields of the last record
};

// Drops a leading UTF-8 byte-order mark.
std::string_view strip_bom(std::string_view text);

}  // namespace zarn::csv
