#pragma once

#include <initializer_list>
#include <memory>
#include <string_view>

#include "zarn/core/sqlite/row.hpp"
#include "zarn/core/sqlite/table_writes.hpp"
#include "zarn/core/sqlite/value.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace zarn::db {

// One prepared statement, finalised when it goes out of scope. It adds the
// tables it writes to `writes` each time it runs.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql, TableWrites& writes);

  // Binds 1-based positional parameters in order.
  Statement& bind(std::initializer_list<Value> values);
  void bind_at(int index, const Value& value);

  // Advances to the next row; false when done. Failures throw db::Error.
  bool step();
  Row row() const { return Row(stmt_.get()); }
  void reset();

 private:
  struct Finalizer {
    void operator()(sqlite3_stmt* stmt) const;
  };
  sqlite3* db_;
  TableWrites* writes_;
  TableWrites::Tables written_;
  std::unique_ptr<sqlite3_stmt, Finalizer> stmt_;
};

}  // namespace zarn::db
