#pragma once

#include <filesystem>

// Fills a freshly migrated database with the demo portfolio through the
// program's own commands, as a user would: imports, enrichment, structure,
// decisions, prices and the benchmark.
namespace zarn::demo {

void build_demo_database(const std::filesystem::path& db_path,
                         const std::filesystem::path& input_dir);

}  // namespace zarn::demo
