/*
 * Turns imported files into downloads, keeps them in two SQLite tables and works out the holdings
 * of each date from them. Loaded and new downloads go through winners_of, and its result feeds
 * holdings_by_date. Winners and holdings carry pointers to the downloads and their rows, so the
 * vector that owns these must stay alive and unchanged while they are in use. Storing and loading
 * share kStoredFields, whose order has to match the column lists of both SQL statements.
 */
#include "zarn/core/csv_import/downloads.hpp"

#include <array>
#include <chrono>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace zarn::csv_import {

namespace {

// The stored text fields of a row, in the order of the table's columns after
// the download's id and the row's line.
constexpr std::array<std::string PositionRecord::*, 10> kStoredFields = {
    &PositionRecord::account_name,
    &PositionRecord::account_number,
    &PositionRecord::symbol,
    &PositionRecord::description,
    &PositionRecord::quantity,
    &PositionRecord::current_value,
    &PositionRecord::cost_basis_total,
    &PositionRecord::last_price,
    &PositionRecord::total_gain_loss_dollar,
    &PositionRecord::total_gain_loss_percent,
};

}  // namespace

Download download_of(const PositionsOfFile& file) {
  using std::chrono::duration_cast;
  using std::chrono::microseconds;
  return {.file_name = file.path.filename().string(),
          .date = file.stamp.date,
          .moment_us = duration_cast<microseconds>(file.stamp.time.time_since_epoch()).count(),
          .fingerprint = file.fingerprint,
          .rows = file.rows,
          .stored = false};
}

// The view points into the row, so it must not outlive it.
std::string_view account_key(const PositionRecord& row) {
  return row.account_number.empty() ? std::string_view(row.account_name)
                                    : std::string_view(row.account_number);
}

// Compares the moment first and the fingerprint only on a tie: moment 200 beats 100 whatever the
// fingerprints. Two downloads equal in both do not supersede each other, so winners_of keeps the
// one it met first.
bool supersedes(const Download& a, const Download& b) {
  return std::tie(a.moment_us, a.fingerprint) > std::tie(b.moment_us, b.fingerprint);
}

std::vector<DateHoldings> holdings_by_date(const Winners& winners) {
  // The map is ordered by date, then account: each date's winners are adjacent.
  std::map<std::string, const Download*> held;
  std::vector<DateHoldings> dates;
  for (auto it = winners.begin(); it != winners.end();) {
    const std::string& date = it->first.first;
    // `held` is carried from date to date, and a date overwrites only the accounts it has. If A
    // comes on the 5th and B on the 9th, the 9th holds A from the first download and B from the
    // second. The reference `date` stays valid as the iterator moves on, since it points into a
    // map node.
    for (; it != winners.end() && it->first.first == date; ++it)
      held[it->first.second] = it->second;
    DateHoldings holdings{.date = date, .rows = {}, .source = held};
    for (const auto& [key, download] : held) {
      for (const PositionRecord& row : download->rows) {
        // A download may hold several accounts and have won only some of them, so just the rows of
        // this account are taken. Rows thus come out by account key, then in the download's own
        // order.
        if (account_key(row) == key) holdings.rows.push_back(&row);
      }
    }
    dates.push_back(std::move(holdings));
  }
  return dates;
}

std::vector<Download> load_downloads(db::Connection& conn) {
  std::vector<Download> downloads;
  // Maps a database id to an index in `downloads`; an index stays right when the vector grows,
  // where a pointer would not.
  std::unordered_map<std::int64_t, std::size_t> at;
  conn.for_each_row(
      "SELECT id, file_name, snapshot_date, downloaded_at, fingerprint FROM position_downloads "
      "ORDER BY snapshot_date, id",
      {}, [&](const db::Row& r) {
        at[r.get_i64(0)] = downloads.size();
        downloads.push_back({.file_name = r.get_text(1),
                             .date = r.get_text(2),
                             .moment_us = r.get_i64(3),
                             .fingerprint = r.get_text(4),
                             .rows = {},
                             .stored = true});
      });
  conn.for_each_row(
      "SELECT download_id, line, account_name, account_number, symbol, description, quantity, "
      "current_value, cost_basis_total, last_price, total_gain_loss_dollar, "
      "total_gain_loss_percent FROM position_download_rows ORDER BY download_id, line",
      {}, [&](const db::Row& r) {
        PositionRecord row;
        row.line = static_cast<std::uint64_t>(r.get_i64(1));
        for (std::size_t f = 0; f < kStoredFields.size(); ++f) {
          // Columns 0 and 1 are the download's id and the line, so field 0 is read from column 2
          // and field 9 from column 11.
          row.*kStoredFields[f] = r.get_text(static_cast<int>(f) + 2);
        }
        // The lookup throws std::out_of_range for a row whose download was not loaded above.
        downloads[at.at(r.get_i64(0))].rows.push_back(std::move(row));
      });
  return downloads;
}

void store_download(db::Connection& conn, const Download& download) {
  // The rows go first, because they are found through the download's entry, which the next
  // statement deletes.
  conn.execute(
      "DELETE FROM position_download_rows WHERE download_id IN "
      "(SELECT id FROM position_downloads WHERE fingerprint = ?1)",
      {download.fingerprint});
  conn.execute("DELETE FROM position_downloads WHERE fingerprint = ?1", {download.fingerprint});
  conn.execute(
      "INSERT INTO position_downloads (file_name, snapshot_date, downloaded_at, fingerprint) "
      "VALUES (?1, ?2, ?3, ?4)",
      {download.file_name, download.date, download.moment_us, download.fingerprint});
  // Taken before the rows are inserted, as later inserts on the connection can change it.
  const std::int64_t id = conn.last_insert_rowid();
  db::Statement stmt = conn.prepare(
      "INSERT INTO position_download_rows (download_id, line, account_name, account_number, "
      "symbol, description, quantity, current_value, cost_basis_total, last_price, "
      "total_gain_loss_dollar, total_gain_loss_percent) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
  for (const PositionRecord& row : download.rows) {
    // SQLite refuses new bindings on a statement that has been stepped and not reset.
    stmt.reset();
    stmt.bind({id, static_cast<std::int64_t>(row.line)});
    for (std::size_t f = 0; f < kStoredFields.size(); ++f) {
      // Parameters count from 1, and the id and line take the first two, so field 0 goes to ?3 and
      // field 9 to ?12.
      stmt.bind_at(static_cast<int>(f) + 3, std::string_view(row.*kStoredFields[f]));
    }
    stmt.step();
  }
}

}  // namespace zarn::csv_import
