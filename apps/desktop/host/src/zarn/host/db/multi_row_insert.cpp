/*
 * Builds the text of one INSERT by repeating the row's placeholders, comma-separated: two rows of
 * "(?)" give "(?), (?)".
 */
#include "zarn/host/db/multi_row_insert.hpp"

namespace zarn::host {

std::string multi_row_insert(std::string_view insert, std::string_view values, std::size_t rows) {
  std::string sql(insert);
  sql.reserve(insert.size() + rows * (values.size() + 2));
  for (std::size_t i = 0; i < rows; ++i) {
    if (i > 0) sql += ", ";
    sql += values;
  }
  return sql;
}

}  // namespace zarn::host
