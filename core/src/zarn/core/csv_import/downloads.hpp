#pragma once

// Which positions downloads make the holdings of each date.
//
// Every download the user imports is kept: its accepted rows, the date it
// belongs to and the moment it was downloaded (its "Date downloaded" line,
// else its modification time). The holdings of a date are then a function of
// the kept downloads alone, whatever the order or grouping of the imports
// that brought them:
// - A download speaks only for the accounts it holds, and only from its date.
// - Of the downloads of one account on one date, the one with the latest
//   moment gives the account's rows, whichever was imported first. Of two with
//   the same moment, the one whose content fingerprint sorts last does; the
//   others are named as replaced.
// - On each date that has a download, every account is held as its latest
//   date on or before it gives it: an account a later download does not hold
//   is kept as it was, never emptied by a download of another account.
// - The holdings list is the newest such date; each such date is a snapshot.
// A download of the same content as a kept one takes its place.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zarn/core/csv_import/positions.hpp"
#include "zarn/core/sqlite/connection.hpp"

namespace zarn::csv_import {

// One download: its file's accepted rows, as read.
struct Download {
  std::string file_name;
  std::string date;            // "YYYY-MM-DD": the snapshot it belongs to
  std::int64_t moment_us = 0;  // when downloaded, microseconds since the epoch
  std::string fingerprint;     // of the file's bytes
  std::vector<PositionRecord> rows;
  bool stored = false;  // kept by an earlier import
};

// The download a file read now makes.
Download download_of(const PositionsOfFile& file);

// What an account is known by: its number where the file has one, else its name.
std::string_view account_key(const PositionRecord& row);

// Whether `a` gives an account's rows of its date rather than `b`: the later
// moment, else the fingerprint that sorts last.
bool supersedes(const Download& a, const Download& b);

// (date, account key) -> the download whose rows it takes.
using Winners = std::map<std::pair<std::string, std::string>, const Download*>;
// The winner of each (date, account) among the downloads `counted` admits.
template <typename Counted>
Winners winners_of(std::span<const Download> downloads, Counted counted) {
  Winners winners;
  for (const Download& d : downloads) {
    if (!counted(d)) continue;
    for (const PositionRecord& row : d.rows) {
      const Download*& w = winners[{d.date, std::string(account_key(row))}];
      if (!w || supersedes(d, *w)) w = &d;
    }
  }
  return winners;
}

// The holdings of one date: each account's rows and the download they come from.
struct DateHoldings {
  std::string date;
  std::vector<const PositionRecord*> rows;
  std::map<std::string, const Download*> source;  // by account key
};
// Every date of the downloads, oldest first.
std::vector<DateHoldings> holdings_by_date(const Winners& winners);

// The kept downloads, oldest date first.
std::vector<Download> load_downloads(db::Connection& conn);
// Keeps a download, in place of a kept one of the same fingerprint.
void store_download(db::Connection& conn, const Download& download);

}  // namespace zarn::csv_import
