#pragma once

struct sqlite3;

namespace zarn::db {

// Gives `db` a sum() that adds its values one after the other in row order,
// as SQLite did before 3.43, whose sum() compensates each addition's rounding.
// Totals then agree to the last bit whichever SQLite the program runs on.
// Integers still add up exactly (an overflow is an error) and no value gives
// NULL. Failure: db::Error.
void use_plain_sum(sqlite3* db);

}  // namespace zarn::db
