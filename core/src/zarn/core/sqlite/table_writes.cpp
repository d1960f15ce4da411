/*
 * Collects the names of written tables from SQLite's authorizer callback. A report goes to the
 * list an AtHand has set, or straight to written_ when there is none; add() merges a statement's
 * list, and take() empties the set.
 */
#include "zarn/core/sqlite/table_writes.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <string_view>
#include <utility>

namespace zarn::db {

void TableWrites::watch(sqlite3* db) {
  // SQLite keeps this raw pointer, so the object must outlive the connection's use of it.
  sqlite3_set_authorizer(db, &TableWrites::authorize, this);
}

int TableWrites::authorize(void* self, int action, const char* table, const char*,
                           const char* database, const char*) {
  if (action != SQLITE_INSERT && action != SQLITE_UPDATE && action != SQLITE_DELETE) {
    return SQLITE_OK;
  }
  // The database itself: not the temporary one, an attached one or SQLite's
  // own bookkeeping.
  if (table == nullptr || database == nullptr || std::string_view(database) != "main" ||
      std::string_view(table).starts_with("sqlite_")) {
    return SQLITE_OK;
  }
  TableWrites& writes = *static_cast<TableWrites*>(self);
  if (writes.at_hand_ == nullptr) {
    writes.written_.emplace(table);
  } else if (std::ranges::find(*writes.at_hand_, table) == writes.at_hand_->end()) {
    writes.at_hand_->emplace_back(table);
  }
  return SQLITE_OK;
}

TableWrites::AtHand::AtHand(TableWrites& writes, Tables& tables)
    : writes_(writes), outer_(writes.at_hand_) {
  // The previous target is kept in outer_, so nested scopes must end in reverse order.
  writes_.at_hand_ = &tables;
}

TableWrites::AtHand::~AtHand() {
  writes_.at_hand_ = outer_;
}

void TableWrites::add(const Tables& tables) {
  written_.insert(tables.begin(), tables.end());
}

std::set<std::string> TableWrites::take() {
  return std::exchange(written_, {});
}

}  // namespace zarn::db
