#include "zarn/core/csv_import/csv_reader.hpp"

#include <algorithm>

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
  // Room for as many fields as the last record had, within a bound, so that
  // one very wide row does not make every later row claim its width.
  constexpr std::size_t kMostFieldsReserved = 64;
  record.fields.reserve(std::min(width_, kMostFieldsReserved));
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
        ++pos_;
      } else {
        // Quoted text up to the next quote, line breaks and commas included.
        const std::size_t end = std::min(text_.find('"', pos_), text_.size());
        const std::string_view run = text_.substr(pos_, end - pos_);
        line_ += static_cast<std::uint64_t>(std::ranges::count(run, '\n'));
        field += run;
        pos_ = end;
      }
      continue;
    }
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
      // Plain text up to the next comma or line end: a quote inside it is text.
      std::size_t end = pos_ + 1;
      while (end < text_.size() && text_[end] != ',' && text_[end] != '\n' && text_[end] != '\r') {
        ++end;
      }
      field += text_.substr(pos_, end - pos_);
      pos_ = end;
      continue;
    }
    ++pos_;
  }
  record.fields.push_back(std::move(field));
  width_ = record.fields.size();
  return record;
}

std::string_view strip_bom(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return text;
}

}  // namespace zarn::csv
