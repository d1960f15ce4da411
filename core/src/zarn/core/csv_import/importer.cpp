#include "zarn/core/csv_import/importer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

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

// The rows of one snapshot date.
struct DatedRows {
  std::string date;
  std::vector<const PositionRecord*> rows;
};

// What an account is known by: its number where the file has one, else its name.
std::string_view account_key(const PositionRecord& row) {
  return row.account_number.empty() ? std::string_view(row.account_name)
                                    : std::string_view(row.account_number);
}

// The numbers each account name of the set is written with.
std::map<std::string, std::set<std::string>> numbers_of_names(const PositionsRead& read) {
  std::map<std::string, std::set<std::string>> numbers;
  for (const PositionsOfFile& file : read.files) {
    for (const PositionRecord& row : file.rows) {
      if (!row.account_number.empty()) numbers[row.account_name].insert(row.account_number);
    }
  }
  return numbers;
}

// A row of a file without account numbers is of the one account of its name
// that the other files number; of a name with several numbers it stays known
// by its name.
void number_unnumbered_rows(PositionsRead& read) {
  const auto numbers = numbers_of_names(read);
  for (PositionsOfFile& file : read.files) {
    for (PositionRecord& row : file.rows) {
      const auto of_name = numbers.find(row.account_name);
      if (row.account_number.empty() && of_name != numbers.end() && of_name->second.size() == 1) {
        row.account_number = *of_name->second.begin();
      }
    }
  }
}

// The account each row's holding is stored under: its name, or where two
// accounts of the set share a name, the name and the number, so that they are
// never folded into one.
std::map<std::string, std::string> account_labels(const PositionsRead& read) {
  const auto numbers = numbers_of_names(read);
  std::map<std::string, std::string> labels;
  for (const PositionsOfFile& file : read.files) {
    for (const PositionRecord& row : file.rows) {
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

// The rows to import, and the rows of an account that a later download of
// the same date replaces: downloads of one account on one date are never added
// up. Each kept row's outcome is recorded with its value.
struct ChosenRows {
  std::vector<const PositionsOfFile*> files;  // of each kept row, in step with `rows`
  std::vector<const PositionRecord*> rows;
};

ChosenRows choose_rows(const PositionsRead& read, const std::map<std::string, std::string>& labels,
                       csv::RowTally& tally, std::vector<std::string>& files_skipped) {
  // The latest download of each (date, account); the later file on a tie.
  std::map<std::pair<std::string_view, std::string_view>, const PositionsOfFile*> latest;
  for (const PositionsOfFile& file : read.files) {
    for (const PositionRecord& row : file.rows) {
      const PositionsOfFile*& chosen = latest[{file.stamp.date, account_key(row)}];
      if (!chosen || chosen->stamp.time <= file.stamp.time) chosen = &file;
    }
  }
  ChosenRows chosen;
  std::set<std::pair<const PositionsOfFile*, std::string_view>> named;
  for (const PositionsOfFile& file : read.files) {
    for (const PositionRecord& row : file.rows) {
      const std::string_view account = account_key(row);
      const PositionsOfFile* winner = latest.at({file.stamp.date, account});
      const std::optional<double> value = parse_money_text(row.current_value);
      if (winner == &file) {
        chosen.files.push_back(&file);
        chosen.rows.push_back(&row);
        tally.keep(row.symbol == kPendingActivitySymbol ? csv::RowOutcome::PendingLine
                                                        : csv::RowOutcome::Holding,
                   value);
        continue;
      }
      const std::string name = file.path.filename().string();
      const std::string& label = labels.at(std::string(account));
      tally.skip({.file = name,
                  .line = row.line,
                  .row = csv::row_identity({row.account_name, row.symbol, row.description}),
                  .reason = fmt::format("replaced by {}, a later download of {}",
                                        winner->path.filename().string(), file.stamp.date),
                  .amount = value},
                 csv::RowOutcome::Replaced);
      if (named.emplace(&file, account).second) {
        files_skipped.push_back(fmt::format("{} for {} of {}: {} is a later download of it", name,
                                            label, file.stamp.date,
                                            winner->path.filename().string()));
      }
    }
  }
  return chosen;
}

// One import of the whole set, dated by its first file; or, when an account
// is in files of different dates, which adding up would count twice, one
// import per date, oldest first.
std::vector<DatedRows> dated_imports(const ChosenRows& chosen) {
  std::map<std::string, std::vector<const PositionRecord*>> by_date;
  std::map<std::string_view, std::set<std::string_view>> dates_of_account;
  for (std::size_t i = 0; i < chosen.rows.size(); ++i) {
    const std::string& date = chosen.files[i]->stamp.date;
    by_date[date].push_back(chosen.rows[i]);
    dates_of_account[account_key(*chosen.rows[i])].insert(date);
  }
  const bool one_account_on_several_dates =
      std::ranges::any_of(dates_of_account, [](const auto& a) { return a.second.size() > 1; });
  if (!one_account_on_several_dates) {
    return {{.date = chosen.files.front()->stamp.date, .rows = chosen.rows}};
  }
  std::vector<DatedRows> imports;
  for (auto& [date, rows] : by_date) imports.push_back({.date = date, .rows = std::move(rows)});
  return imports;
}

std::vector<std::string> accounts_held(db::Connection& conn) {
  return conn.query_all<std::string>(
      "SELECT DISTINCT account_name FROM holdings ORDER BY account_name", {},
      [](const db::Row& row) { return row.get_text(0); });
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

// The import of the rows of one date, inside the caller's savepoint.
DateImported import_date_rows(db::Connection& conn, const DatedRows& imported,
                              const std::map<std::string, std::string>& labels) {
  const std::optional<std::string> stored = stored_import_date(conn);
  const bool replaces_holdings = !stored || imported.date >= *stored;

  std::map<std::string, std::string> descriptions;
  PositionMap totals;
  for (const PositionRecord* row : imported.rows) {
    const std::string symbol(text::trim(row->symbol));
    const std::string& account = labels.at(std::string(account_key(*row)));
    if (symbol.empty() || account.empty()) continue;
    descriptions.try_emplace(symbol, text::trim(row->description));
    accumulate_position(totals[{symbol, account}], *row);
  }

  write_symbols(conn, descriptions);
  if (replaces_holdings) conn.execute("DELETE FROM holdings");

  // The dated snapshot is written even for an older file set; an earlier
  // snapshot of the same date is replaced in place.
  PositionMap for_snapshot = totals;
  for (auto& [key, t] : for_snapshot) t.gain_loss_dollars = gain_in_dollars(key.first, t);
  const CreatedSnapshot snapshot =
      create_snapshot_from_positions(conn, imported.date, for_snapshot);

  if (replaces_holdings) {
    write_holdings(conn, totals);
    write_market_data(conn, totals);
    conn.execute(
        "INSERT INTO import_metadata (key, value, updated_at) "
        "VALUES ('last_holdings_import_date', ?1, CURRENT_TIMESTAMP) "
        "ON CONFLICT(key) DO UPDATE SET value = excluded.value, updated_at = CURRENT_TIMESTAMP",
        {imported.date});
  }
  return {.totals = std::move(totals), .total_value = snapshot.total_value};
}

}  // namespace

HoldingsImportSummary import_holdings(db::Connection& conn,
                                      std::span<const std::filesystem::path> paths) {
  PositionsRead read = read_positions_files(paths);
  number_unnumbered_rows(read);
  const std::map<std::string, std::string> labels = account_labels(read);
  const ChosenRows chosen = choose_rows(read, labels, read.tally, read.files_skipped);
  const std::vector<DatedRows> imports = dated_imports(chosen);

  return translate_db_errors([&] {
    // A savepoint, so that a caller can put its own writes into the same
    // commit; begun before the stored date is read, so the write that
    // follows cannot find the date changed under it.
    db::Savepoint savepoint(conn, "import_holdings");
    const std::vector<std::string> held_before = accounts_held(conn);
    DateImported last;
    for (const DatedRows& imported : imports) last = import_date_rows(conn, imported, labels);
    const std::vector<std::string> held_after = accounts_held(conn);
    savepoint.commit();

    HoldingsImportSummary summary = listed_summary(last.totals, last.total_value);
    summary.snapshot_date = imports.back().date;
    summary.rows = std::move(read.tally);
    summary.files_skipped = std::move(read.files_skipped);
    summary.files_without_cost = std::move(read.files_without_cost);
    std::ranges::set_difference(held_before, held_after,
                                std::back_inserter(summary.accounts_removed));
    return summary;
  });
}

}  // namespace zarn::csv_import
