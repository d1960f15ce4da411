/*
 * Writes figures and categories from parsed CSV records into the database, one record at a time,
 * and counts the outcome. Market figures go through three steps: look up the stored row, insert it
 * if there is none, otherwise fill the columns that hold no number. Categories skip the lookup and
 * overwrite directly. Yields and categories try each normalised form of a symbol until one takes
 * effect, while the other market figures use the trimmed symbol alone. Database errors that are
 * not absorbed on the way leave the writers as CoreError.
 */
#include "zarn/core/enrichment/enricher.hpp"

#include <sqlite3.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "zarn/core/enrichment/market_update.hpp"
#include "zarn/core/enrichment/normalizer.hpp"
#include "zarn/core/error.hpp"
#include "zarn/core/text/unicode.hpp"

namespace zarn::enrichment {

namespace {

// Two levels of absence matter to callers: an empty outer optional from stored_row means no row,
// so insert; an empty element means the row exists but that column may be filled.
template <std::size_t N>
using StoredNumbers = std::array<std::optional<double>, N>;

// The stored row of `symbol`, each column a number or empty (NULL, text, ...).
// A lookup that cannot run counts as no row: the insert that follows decides.
template <std::size_t N>
std::optional<StoredNumbers<N>> stored_row(db::Connection& conn, std::string_view sql,
                                           std::string_view symbol) {
  try {
    db::Statement stmt = conn.prepare(sql);
    stmt.bind({symbol});
    if (!stmt.step()) return std::nullopt;
    const db::Row row = stmt.row();
    StoredNumbers<N> out;
    for (std::size_t i = 0; i < N; ++i) {
      const auto type = row.type(static_cast<int>(i));
      // Text such as "12.5" is left empty instead of being converted, so the column still counts
      // as one to fill.
      if (type == db::ColumnType::Integer || type == db::ColumnType::Real) {
        out[i] = row.get_double(static_cast<int>(i));
      }
    }
    return out;
  } catch (const db::Error&) {
    return std::nullopt;
  }
}

// Runs an insert; false when a constraint (such as the foreign key to
// symbols) refused it. Other failures propagate.
bool insert_unless_refused(db::Connection& conn, std::string_view sql,
                           std::initializer_list<db::Value> params) {
  try {
    conn.execute(sql, params);
    return true;
  } catch (const db::Error& e) {
    if (e.code() == SQLITE_CONSTRAINT) return false;
    throw;
  }
}

// Adds `column` to the fill when the file has a value and the stored column is empty.
void fill_if_empty(std::vector<ColumnValue>& fill, MarketColumn column,
                   const std::optional<double>& value, const std::optional<double>& stored) {
  // Both tests are on presence, not value: a stored 0 blocks the fill, and a 0 in the file fills
  // an empty column.
  if (value && !stored) fill.push_back({column, *value});
}

enum class Outcome { Inserted, Updated, Nothing };

// One yields record for one candidate symbol.
Outcome write_yields(db::Connection& conn, const csv_import::YieldsRecord& r,
                     const std::string& candidate) {
  const auto stored = stored_row<2>(
      conn, "SELECT trailing_yield, yield_30_day_sec FROM market_data WHERE symbol = ?", candidate);
  if (!stored) {
    return insert_unless_refused(
               conn,
               "INSERT INTO market_data (symbol, trailing_yield, yield_30_day_sec) VALUES (?, ?, "
               "?)",
               {candidate, db::to_value(r.yield_12_month), db::to_value(r.yield_30_day_sec)})
               ? Outcome::Inserted
               : Outcome::Nothing;
  }
  std::vector<ColumnValue> fill;
  fill_if_empty(fill, MarketColumn::TrailingYield, r.yield_12_month, (*stored)[0]);
  fill_if_empty(fill, MarketColumn::Yield30DaySec, r.yield_30_day_sec, (*stored)[1]);
  // A row with nothing to fill reports Nothing, so apply_yields moves on to the next form of the
  // symbol.
  if (fill.empty()) return Outcome::Nothing;
  return update_market_columns(conn, candidate, fill) > 0 ? Outcome::Updated : Outcome::Nothing;
}

}  // namespace

EnrichmentResult apply_yields(db::Connection& conn,
                              std::span<const csv_import::YieldsRecord> rows) {
  return translate_db_errors([&] {
    EnrichmentResult result;
    for (const csv_import::YieldsRecord& r : rows) {
      if (!r.yield_12_month && !r.yield_30_day_sec) {
        ++result.skipped;
        continue;
      }
      Outcome outcome = Outcome::Nothing;
      // For BRKB the forms are BRKB, then BRK.B. If the insert for BRKB is refused by a
      // constraint, BRK.B gets its turn; the first form that inserts or updates ends the loop, so
      // one record writes at most one row.
      for (const std::string& candidate : normalize_symbol(r.symbol)) {
        outcome = write_yields(conn, r, candidate);
        if (outcome != Outcome::Nothing) break;
      }
      if (outcome == Outcome::Inserted) ++result.market_data_inserted;
      if (outcome == Outcome::Updated) ++result.market_data_updated;
      if (outcome == Outcome::Nothing) ++result.skipped;
    }
    return result;
  });
}

EnrichmentResult apply_categories(db::Connection& conn,
                                  std::span<const csv_import::LookupRecord> rows) {
  return translate_db_errors([&] {
    EnrichmentResult result;
    for (const csv_import::LookupRecord& r : rows) {
      const std::string_view category = r.category ? text::trim(*r.category) : "";
      // Only this exact lower-case text counts as no category.
      if (category.empty() || category == "nan") {
        ++result.skipped;
        continue;
      }
      bool updated = false;
      for (const std::string& candidate : normalize_symbol(r.symbol)) {
        updated = conn.execute(
                      "UPDATE symbols SET category = ?, updated_at = CURRENT_TIMESTAMP "
                      "WHERE symbol = ?",
                      {category, candidate}) > 0;
        if (updated) break;
      }
      ++(updated ? result.categories_updated : result.skipped);
    }
    return result;
  });
}

EnrichmentResult apply_market_data(db::Connection& conn,
                                   std::span<const csv_import::LookupRecord> rows) {
  return translate_db_errors([&] {
    EnrichmentResult result;
    for (const csv_import::LookupRecord& r : rows) {
      // Records without any of the four figures are passed over uncounted, and so are refused
      // inserts and rows with nothing to fill; this writer never adds to skipped.
      if (!r.current_price && !r.yield_ttm && !r.pe_ttm && !r.number_of_shares) continue;
      const std::string_view symbol = text::trim(r.symbol);
      const auto stored = stored_row<4>(conn,
                                        "SELECT trailing_yield, trailing_pe, current_price, "
                                        "number_of_shares FROM market_data WHERE symbol = ?",
                                        symbol);
      if (!stored) {
        if (insert_unless_refused(conn,
                                  "INSERT INTO market_data (symbol, current_price, trailing_yield, "
                                  "trailing_pe, number_of_shares) VALUES (?, ?, ?, ?, ?)",
                                  {symbol, db::to_value(r.current_price), db::to_value(r.yield_ttm),
                                   db::to_value(r.pe_ttm), db::to_value(r.number_of_shares)})) {
          ++result.market_data_inserted;
        }
        continue;
      }
      // The names bind by position in the SELECT order, which differs from the INSERT's. All four
      // have the same type, so the compiler would not notice a swap.
      const auto& [trailing_yield, trailing_pe, current_price, number_of_shares] = *stored;
      std::vector<ColumnValue> fill;
      fill_if_empty(fill, MarketColumn::CurrentPrice, r.current_price, current_price);
      fill_if_empty(fill, MarketColumn::TrailingYield, r.yield_ttm, trailing_yield);
      fill_if_empty(fill, MarketColumn::TrailingPe, r.pe_ttm, trailing_pe);
      fill_if_empty(fill, MarketColumn::NumberOfShares, r.number_of_shares, number_of_shares);
      // The empty check matters because update_market_columns would still run and touch
      // last_updated when given no values.
      if (!fill.empty() && update_market_columns(conn, symbol, fill) > 0) {
        ++result.market_data_updated;
      }
    }
    return result;
  });
}

}  // namespace zarn::enrichment
