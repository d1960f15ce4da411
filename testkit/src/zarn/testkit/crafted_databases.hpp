#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zarn::testing {

// A database of the program with a few rows of every kind a user keeps, in
// rollback-journal form (as a backup is written).
void make_real_database(const std::filesystem::path& path);

// The real database as an older version left it: its last migrations not
// yet run.
void make_older_database(const std::filesystem::path& real, const std::filesystem::path& out);

// Overwrites the first page of the trades' table of the database `file` with
// what no page holds; its schema still reads.
void damage_a_table_page(const std::filesystem::path& file);

// A file made from a real database the way a file from elsewhere may be,
// with the reason it is refused: a schema that is not the program's (empty:
// told as any other program's file), or, for a damaged one, what the text of
// its damage holds.
struct CraftedDatabase {
  std::string name;
  std::function<void(const std::filesystem::path& real, const std::filesystem::path& out)> make;
  std::string reason;
  bool damaged = false;
};

std::vector<CraftedDatabase> crafted_databases();

}  // namespace zarn::testing
