/*
 * Splits CSV text into records, one per call of next, which moves the reader's position and line
 * number forward until the text is used up.
 */
#include "csv_import/csv_reader.hpp"

namespace zarn::csv {

std::optional<Record> Reader::next() {
  // Blank lines between records carry no record.
  while (pos_ < text_.size() && (text_[pos_] == '\n' || text_[pos_] == '\r')) {
    if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
    ++line_;
  }
  if (pos_ >= text_.size()) return std::nullopt;

  Record record;
  record.line = line_;
  record.byte = pos_;
  std::string field;
  bool in_quotes = false;
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (in_quotes) {
      if (c == '"') {
        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
          field.push_back('"');
          ++pos_;
        } else {
          in_quotes = false;
        }
      } else {
        // Only the newline counts, so a CRLF inside quotes adds one line.
        if (c == '\n') ++line_;
        field.push_back(c);
      }
      ++pos_;
      continue;
    }
    // A quote opens quoting only while the field is empty: "a ""b"", c" is read as the one field a
    // "b", c, while 5" keeps its quote.
    if (c == '"' && field.empty()) {
      in_quotes = true;
    } else if (c == ',') {
      record.fields.push_back(std::move(field));
      field.clear();
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
      ++pos_;
      ++line_;
      break;
    } else {
      field.push_back(c);
    }
    ++pos_;
  }
  // No comma follows the last field, so it is added here, also when the text ends without a
  // newline; a line "x," gives x and an empty field.
  record.fields.push_back(std::move(field));
  return record;
}

std::string_view strip_bom(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return text;
}

}  // namespace zarn::csv
