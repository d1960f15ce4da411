#include "zarn/core/csv_import/importer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <ranges>
#include <set>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "zarn/core/csv_import/downloads.hpp"
#include "zarn/core/csv_import/positions.hpp"
#include "zarn/core/error.hpp"
#include "zarn/core/holding_cost.hpp"
#include "zarn/core/pending_activity.hpp"
#include "zarn/core/snapshot/snapshot.hpp"
#include "zarn/core/sqlite/connection.hpp"
#include "zarn/core/text/dates.hpp"
#include "zarn/core/text/unicode.hpp"

namespace zarn::csv_import {

namespace {

std::optional<std::string> stored_import_date(db::Connection& conn) {
  try {
    return conn.query_optional<std::string>(
        "SELECT value FROM import_metadata WHERE key = 'last_holdings_import_date'", {},
        [](const db::Row& row) { return row.get_text(0); });
  } catch (const db::Error&) {
    // Without a readable date the new set simply replaces the holdings.
    return std::nullopt;
  }
}

// Without a cost the gain is unknown, whatever else the file says.
std::optional<double> gain_in_dollars(std::string_view symbol, const PositionTotals& t) {
  if (gain_unknown(symbol, t.cost_basis.has_value())) return std::nullopt;
  if (t.gain_loss_dollars) return t.gain_loss_dollars;
  if (t.current_value && t.cost_basis) return *t.current_value - *t.cost_basis;
  return std::nullopt;
}

void write_symbols(db::Connection& conn, const std::map<std::string, std::string>& descriptions) {
  db::Statement stmt = conn.prepare(
      "INSERT INTO symbols (symbol, description) VALUES (?1, ?2) "
      "ON CONFLICT(symbol) DO UPDATE SET description = excluded.description, "
      "updated_at = CURRENT_TIMESTAMP");
  for (const auto& [symbol, description] : descriptions) {
    stmt.reset();
    stmt.bind({symbol, description});
    stmt.step();
  }
}

// Into the emptied table: the totals hold each (symbol, account) once.
void write_holdings(db::Connection& conn, const PositionMap& totals) {
  db::Statement stmt = conn.prepare(
      "INSERT INTO holdings (symbol, account_name, quantity, cost_basis, current_value, "
      "last_price, total_gain_loss_dollars, total_gain_loss_percent) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
  for (const auto& [key, t] : totals) {
    const std::optional<double> gain = gain_in_dollars(key.first, t);
    std::optional<double> percent;
    if (gain && t.cost_basis && *t.cost_basis > 0) percent = *gain / *t.cost_basis * 100.0;
    stmt.reset();
    stmt.bind({key.first, key.second, t.quantity, db::to_value(t.cost_basis),
               db::to_value(t.current_value), db::to_value(t.last_price), db::to_value(gain),
               db::to_value(percent)});
    stmt.step();
  }
}

// The file set's holdings as the portfolio lists them afterwards (symbols
// worth anything, short positions included, the pending line being no holding) and its total, the
// one the snapshot stores.
HoldingsImportSummary listed_summary(const PositionMap& totals, double total_value) {
  std::map<std::string_view, double> value_of;
  for (const auto& [key, t] : totals) value_of[key.first] += t.current_value.value_or(0.0);
  const auto listed = [&](std::string_view symbol) {
    return symbol != kPendingActivitySymbol && value_of.at(symbol) != 0;
  };
  HoldingsImportSummary summary;
  summary.total_value = total_value;
  for (const auto& [symbol, value] : value_of) summary.symbols += listed(symbol) ? 1 : 0;
  for (const auto& [key, t] : totals) summary.holdings += listed(key.first) ? 1 : 0;
  return summary;
}

// The numbers each account name of the downloads is written with.
std::map<std::string, std::set<std::string>> numbers_of_names(std::span<const Download> downloads) {
  std::map<std::string, std::set<std::string>> numbers;
  for (const Download& download : downloads) {
    for (const PositionRecord& row : download.rows) {
      if (!row.account_number.empty()) numbers[row.account_name].insert(row.account_number);
    }
  }
  return numbers;
}

// A row of a download without account numbers is of the one account of its
// name that the other downloads number; of a name with several numbers it
// stays known by its name.
void number_unnumbered_rows(std::span<Download> downloads) {
  const auto numbers = numbers_of_names(downloads);
  for (Download& download : downloads) {
    for (PositionRecord& row : download.rows) {
      const auto of_name = numbers.find(row.account_name);
      if (row.account_number.empty() && of_name != numbers.end() && of_name->second.size() == 1) {
        row.account_number = *of_name->second.begin();
      }
    }
  }
}

// The account each row's holding is stored under: its name, or where two
// accounts share a name, the name and the number, so that they are never
// folded into one.
std::map<std::string, std::string> account_labels(std::span<const Download> downloads) {
  const auto numbers = numbers_of_names(downloads);
  std::map<std::string, std::string> labels;
  for (const Download& download : downloads) {
    for (const PositionRecord& row : download.rows) {
      const auto of_name = numbers.find(row.account_name);
      const bool shared = of_name != numbers.end() && of_name->second.size() > 1;
      labels.try_emplace(std::string(account_key(row)),
                         shared && !row.account_number.empty()
                             ? fmt::format("{} {}", row.account_name, row.account_number)
                             : row.account_name);
    }
  }
  return labels;
}

std::string replaced_reason(const Download& winner, const Download& replaced) {
  return winner.moment_us == replaced.moment_us
             ? fmt::format("replaced by {}, a download of the same moment of {}", winner.file_name,
                           replaced.date)
             : fmt::format("replaced by {}, a later download of {}", winner.file_name,
                           replaced.date);
}

// What this import's downloads did: each row of theirs kept or named as
// replaced, and each download of an account on a date that no longer gives
// its rows, whether it came now or before.
void name_outcomes(std::span<const Download> fresh, const Winners& winners, const Winners& before,
                   const std::map<std::string, std::string>& labels,
                   HoldingsImportSummary& summary) {
  const auto replaced = [&](const Download& loser, const std::string& key, const Download& winner) {
    summary.replaced.push_back({.file = loser.file_name,
                                .account = labels.at(key),
                                .date = loser.date,
                                .by = winner.file_name,
                                .same_moment = winner.moment_us == loser.moment_us});
  };
  for (const Download& download : fresh) {
    std::set<std::string> named;
    for (const PositionRecord& row : download.rows) {
      const std::string key(account_key(row));
      const Download* winner = winners.at({download.date, key});
      const std::optional<double> value = parse_money_text(row.current_value);
      if (winner == &download) {
        summary.rows.keep(row.symbol == kPendingActivitySymbol ? csv::RowOutcome::PendingLine
                                                               : csv::RowOutcome::Holding,
                          value);
        continue;
      }
      summary.rows.skip({.file = download.file_name,
                         .line = row.line,
                         .row = csv::row_identity({row.account_name, row.symbol, row.description}),
                         .reason = replaced_reason(*winner, download),
                         .amount = value},
                        csv::RowOutcome::Replaced);
      if (named.insert(key).second) replaced(download, key, *winner);
    }
  }
  for (const auto& [date_and_key, was] : before) {
    const Download* now = winners.at(date_and_key);
    if (was->stored && now != was) replaced(*was, date_and_key.second, *now);
  }
}

// Each (symbol, account) of a date's rows, folded, and each symbol's description.
struct Folded {
  PositionMap totals;
  std::map<std::string, std::string> descriptions;
};

Folded fold(const DateHoldings& holdings, const std::map<std::string, std::string>& labels) {
  Folded folded;
  for (const PositionRecord* row : holdings.rows) {
    const std::string symbol(text::trim(row->symbol));
    const std::string& account = labels.at(std::string(account_key(*row)));
    if (symbol.empty() || account.empty()) continue;
    folded.descriptions.try_emplace(symbol, text::trim(row->description));
    accumulate_position(folded.totals[{symbol, account}], *row);
  }
  return folded;
}

struct DateImported {
  PositionMap totals;
  double total_value = 0;
};

void write_market_data(db::Connection& conn, const PositionMap& totals) {
  struct Market {
    double shares = 0;
    std::optional<double> price;
  };
  std::map<std::string, Market> per_symbol;
  for (const auto& [key, t] : totals) {
    Market& m = per_symbol[key.first];
    m.shares += t.quantity;
    if (!m.price) m.price = t.last_price;
  }
  db::Statement stmt = conn.prepare(
      "INSERT INTO market_data (symbol, current_price, number_of_shares, last_updated) "
      "VALUES (?1, ?2, ?3, CURRENT_TIMESTAMP) "
      "ON CONFLICT(symbol) DO UPDATE SET current_price = excluded.current_price, "
      "number_of_shares = excluded.number_of_shares, last_updated = CURRENT_TIMESTAMP");
  for (const auto& [symbol, m] : per_symbol) {
    stmt.reset();
    stmt.bind({symbol, db::to_value(m.price), m.shares});
    stmt.step();
  }
}

}  // namespace

namespace {

// One date's snapshot, and the holdings where it is the newest date of all
// and not older than the holdings already stored; inside the caller's savepoint.
DateImported write_date(db::Connection& conn, const DateHoldings& holdings,
                        const std::map<std::string, std::string>& labels, bool newest) {
  Folded folded = fold(holdings, labels);
  write_symbols(conn, folded.descriptions);
  PositionMap for_snapshot = folded.totals;
  for (auto& [key, t] : for_snapshot) t.gain_loss_dollars = gain_in_dollars(key.first, t);
  const CreatedSnapshot snapshot =
      create_snapshot_from_positions(conn, holdings.date, for_snapshot);

  const std::optional<std::string> stored = stored_import_date(conn);
  if (newest && (!stored || holdings.date >= *stored)) {
    conn.execute("DELETE FROM holdings");
    write_holdings(conn, folded.totals);
    write_market_data(conn, folded.totals);
    conn.execute(
        "INSERT INTO import_metadata (key, value, updated_at) "
        "VALUES ('last_holdings_import_date', ?1, CURRENT_TIMESTAMP) "
        "ON CONFLICT(key) DO UPDATE SET value = excluded.value, updated_at = CURRENT_TIMESTAMP",
        {holdings.date});
  }
  return {.totals = std::move(folded.totals), .total_value = snapshot.total_value};
}

}  // namespace

HoldingsImportSummary import_holdings(db::Connection& conn,
                                      std::span<const std::filesystem::path> paths) {
  PositionsRead read = read_positions_files(paths);

  return translate_db_errors([&] {
    // A savepoint, so that a caller can put its own writes into the same
    // commit; begun before the stored downloads are read, so the writes that
    // follow cannot find them changed under it.
    db::Savepoint savepoint(conn, "import_holdings");
    std::vector<Download> downloads = load_downloads(conn);
    std::set<std::string> fresh_prints;
    for (const PositionsOfFile& file : read.files) {
      store_download(conn, downloads.emplace_back(download_of(file)));
      fresh_prints.insert(file.fingerprint);
    }
    // A stored download of the same content as a new one is that one again.
    std::set<std::string> restated;
    std::erase_if(downloads, [&](const Download& d) {
      if (!d.stored || !fresh_prints.contains(d.fingerprint)) return false;
      restated.insert(d.fingerprint);
      return true;
    });
    number_unnumbered_rows(downloads);
    const std::map<std::string, std::string> labels = account_labels(downloads);
    const std::span<const Download> fresh = std::span(downloads).last(read.files.size());
    const Winners winners = winners_of(downloads, [](const Download&) { return true; });
    const Winners before = winners_of(
        downloads, [&](const Download& d) { return d.stored || restated.contains(d.fingerprint); });

    HoldingsImportSummary summary;
    summary.rows = std::move(read.tally);
    name_outcomes(fresh, winners, before, labels, summary);

    // Every date from this import's oldest on: a download speaks for its
    // accounts on the dates after its own too, until they have a later one.
    const auto [oldest, newest] =
        std::ranges::minmax(fresh | std::views::transform(&Download::date));
    const std::vector<DateHoldings> dates = holdings_by_date(winners);
    for (const DateHoldings& holdings : dates) {
      if (holdings.date < oldest) continue;
      const DateImported imported = write_date(conn, holdings, labels, &holdings == &dates.back());
      if (holdings.date != newest) continue;
      const HoldingsImportSummary listed = listed_summary(imported.totals, imported.total_value);
      summary.symbols = listed.symbols;
      summary.holdings = listed.holdings;
      summary.total_value = listed.total_value;
      summary.snapshot_date = holdings.date;
      for (const auto& [key, source] : holdings.source) {
        if (source->stored || source->date != holdings.date) {
          summary.kept.push_back(
              {.account = labels.at(key), .date = source->date, .file = source->file_name});
        }
      }
    }
    savepoint.commit();

    summary.files_skipped = std::move(read.files_skipped);
    summary.files_without_cost = std::move(read.files_without_cost);
    return summary;
  });
}

}  // namespace zarn::csv_import
