#pragma once

#include <filesystem>
#include <string>

#include "zarn/core/error.hpp"

namespace zarn::csv {

// The text of a CSV file as UTF-8: a file saved as UTF-16 (little or big
// endian, told by its byte-order mark) is converted, any other is returned as
// it stands. The input file checks of io::read_input_file apply. Throws
// CoreError::Io, or CoreError::Csv for UTF-16 that is not well formed.
std::string read_csv_file(const std::filesystem::path& path);

// The same conversion of bytes already read.
std::string utf8_text(std::string bytes);

// Runs `work` on one file of a set: a CoreError::Csv it throws names the file,
// so that the user knows which of the chosen files to look at.
template <typename F>
auto naming_file(const std::filesystem::path& path, F&& work) -> decltype(work()) {
  try {
    return work();
  } catch (const CoreError& e) {
    if (e.kind() != CoreError::Kind::Csv) throw;
    throw CoreError::csv(path.filename().string() + ": " + e.cause());
  }
}

}  // namespace zarn::csv
