#include "zarn/core/sqlite/statement_cache.hpp"

#include <algorithm>

namespace zarn::db {

std::optional<StatementCache::Entry> StatementCache::take(std::string_view sql) {
  const auto it =
      std::find_if(idle_.rbegin(), idle_.rend(), [&](const Entry& e) { return e.sql == sql; });
  if (it == idle_.rend()) return std::nullopt;
  std::optional<Entry> entry(std::move(*it));
  idle_.erase(std::next(it).base());
  return entry;
}

void StatementCache::give_back(std::string sql, Statement stmt) {
  stmt.reset();
  // A second lease of the same text, taken while the first was out, is
  // dropped: one idle copy serves.
  const bool kept =
      std::any_of(idle_.begin(), idle_.end(), [&](const Entry& e) { return e.sql == sql; });
  if (kept || capacity_ == 0) return;
  if (idle_.size() == capacity_) idle_.erase(idle_.begin());
  idle_.push_back({std::move(sql), std::move(stmt)});
}

}  // namespace zarn::db
