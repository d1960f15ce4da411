#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ledger.hpp"

// Writes the demo user's downloads as the broker and the data sites would:
// monthly positions exports (dated by their file times), one history file per
// account, and the lookup and yields files of the enrichment.
namespace zarn::demo {

struct InputFiles {
  std::vector<std::string> positions;  // oldest first
  std::vector<std::string> histories;
  std::string lookup;
  std::string yields;
};

InputFiles write_input_files(const Ledger& ledger, const std::filesystem::path& dir);

}  // namespace zarn::demo
