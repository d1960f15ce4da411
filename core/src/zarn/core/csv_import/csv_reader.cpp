#include "zarn/core/csv_import/csv_reader.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "zarn/core/error.hpp"

namespace zarn::csv {

char delimiter_of(std::string_view text) {
  // The header is within the first lines; a title or an account line before it has fewer fields.
  constexpr std::size_t kLinesLooked = 64;
  constexpr std::string_view kCandidates = ",;\t";
  std::array<std::size_t, 3> most{};
  std::array<std::size_t, 3> on_line{};
  bool in_quotes = false;
  std::size_t lines = 0;
  for (std::size_t i = 0; i < text.size() && lines < kLinesLooked; ++i) {
    const char c = text[i];
    if (c == '"') in_quotes = !in_quotes;
    if (in_quotes) continue;
    if (c == '\n' || c == '\r') {
      for (std::size_t k = 0; k < most.size(); ++k) most[k] = std::max(most[k], on_line[k]);
      on_line = {};
      ++lines;
    } else if (const std::size_t k = kCandidates.find(c); k != std::string_view::npos) {
      ++on_line[k];
    }
  }
  for (std::size_t k = 0; k < most.size(); ++k) most[k] = std::max(most[k], on_line[k]);
  const auto widest = std::ranges::max_element(most);  // the first of equals: the comma
  return kCandidates[static_cast<std::size_t>(widest - most.begin())];
}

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
  bool ended = false;
  // The record is read within its longest allowed length, so a file of one
  // endless line is refused after a megabyte, not after the whole file.
  const std::string_view text = text_.substr(0, std::min(text_.size(), pos_ + kMaxRecordBytes));
  while (pos_ < text.size()) {
    const char c = text[pos_];
    if (in_quotes) {
      if (c == '"') {
        if (pos_ + 1 < text.size() && text[pos_ + 1] == '"') {
          field.push_back('"');
          ++pos_;
        } else {
          in_quotes = false;
        }
        ++pos_;
      } else {
        // Quoted text up to the next quote, line breaks and commas included.
        const std::size_t end = std::min(text.find('"', pos_), text.size());
        const std::string_view run = text.substr(pos_, end - pos_);
        line_ += static_cast<std::uint64_t>(std::ranges::count(run, '\n'));
        field += run;
        pos_ = end;
      }
      continue;
    }
    if (c == '"' && field.empty()) {
      in_quotes = true;
    } else if (c == delimiter_) {
      record.fields.push_back(std::move(field));
      field.clear();
    } else if (c == '\n' || c == '\r') {
      record.last_line = line_;
      if (c == '\r' && pos_ + 1 < text.size() && text[pos_ + 1] == '\n') ++pos_;
      ++pos_;
      ++line_;
      ended = true;
      break;
    } else {
      // Plain text up to the next comma or line end: a quote inside it is text.
      std::size_t end = pos_ + 1;
      while (end < text.size() && text[end] != delimiter_ && text[end] != '\n' &&
             text[end] != '\r') {
        ++end;
      }
      field += text.substr(pos_, end - pos_);
      pos_ = end;
      continue;
    }
    ++pos_;
  }
  if (!ended && text.size() < text_.size()) {
    throw CoreError::csv(fmt::format("line {} is longer than {} MiB, which no broker export holds",
                                     record.line, kMaxRecordBytes >> 20));
  }
  if (!ended) record.last_line = line_;
  record.unclosed_quote = in_quotes;
  record.fields.push_back(std::move(field));
  width_ = record.fields.size();
  return record;
}

bool is_data(const Record& record) {
  if (record.fields.size() < 2) return false;
  return !std::ranges::all_of(record.fields, [](const std::string& f) {
    return f.find_first_not_of(" \t") == std::string::npos;
  });
}

std::string_view strip_bom(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return text;
}

}  // namespace zarn::csv
