#pragma once

#include <set>
#include <string>
#include <vector>

struct sqlite3;

namespace zarn::db {

// The tables of the main database that a connection's statements wrote, as
// SQLite's authorizer saw them (a trigger's and a foreign-key action's
// tables included). The authorizer speaks only while a statement is
// prepared, so each statement keeps the tables it was seen to write and adds
// them here every time it runs.
class TableWrites {
 public:
  using Tables = std::vector<std::string>;

  TableWrites() = default;
  TableWrites(const TableWrites&) = delete;
  TableWrites& operator=(const TableWrites&) = delete;

  // Puts the authorizer on `db`, in place of any other. Preparing anew what
  // was prepared before, as SQLite then does, shows it again.
  void watch(sqlite3* db);

  // While one lives, what the authorizer sees goes to `tables`: the list of
  // the statement being prepared or run (SQLite prepares a statement anew
  // while it runs when the schema changed under it).
  class AtHand {
   public:
    AtHand(TableWrites& writes, Tables& tables);
    ~AtHand();
    AtHand(const AtHand&) = delete;
    AtHand& operator=(const AtHand&) = delete;

   private:
    TableWrites& writes_;
    Tables* outer_;
  };

  // A statement's tables, as it runs.
  void add(const Tables& tables);
  // The tables written since the last take.
  std::set<std::string> take();

 private:
  static int authorize(void* self, int action, const char* table, const char* column,
                       const char* database, const char* trigger);
  Tables* at_hand_ = nullptr;
  std::set<std::string> written_;
};

}  // namespace zarn::db
