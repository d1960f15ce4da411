/*
 * Keeps category names in step between the categories table and the category column of symbols,
 * and exposes the operations as commands. Names are matched in C++ by rows_naming, which returns
 * the stored keys; the writes then address rows by those exact keys. Creating and renaming first
 * ask category_taken about both places, and deleting first looks for symbols still using the name.
 * Renaming and deleting write inside a savepoint that must be committed to take effect.
 */
#include "zarn/host/commands/categories.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include "zarn/core/text/unicode.hpp"
#include "zarn/host/app_error.hpp"
#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/dispatch/command_table.hpp"
#include "zarn/host/json/writer.hpp"

namespace zarn::host::commands {

namespace {

std::vector<std::string> category_names(db::Connection& conn) {
  db::Statement stmt = conn.prepare("SELECT name FROM categories ORDER BY name");
  std::vector<std::string> names;
  while (stmt.step()) {
    const db::Row row = stmt.row();
    // SQLite can hold NULL or a number in a column, so rows without a text name are left out.
    if (row.type(0) == db::ColumnType::Text) names.push_back(row.get_text(0));
  }
  return names;
}

// The keys (column 0) of the rows whose text (column 1) names the category
// `name` and not the category `except`. SQL's LOWER and TRIM know only ASCII,
// so the comparison is made here.
std::vector<std::string> rows_naming(db::Connection& conn, std::string_view sql,
                                     std::string_view name,
                                     std::optional<std::string_view> except = std::nullopt) {
  // Reads every row of the query. With `name` "Growth", a row holding " growth " matches. The
  // query must select the key first and the text to compare second.
  db::Statement stmt = conn.prepare(sql);
  std::vector<std::string> keys;
  while (stmt.step()) {
    const db::Row row = stmt.row();
    if (row.type(0) != db::ColumnType::Text || row.type(1) != db::ColumnType::Text) continue;
    const std::string text = row.get_text(1);
    if (!text::equal_ignore_case_trimmed(text, name)) continue;
    // With `name` "Growth" and `except` "growth", a row "growth" passes the first test but is
    // dropped here, so a change of case alone finds nothing.
    if (except && text::equal_ignore_case_trimmed(text, *except)) continue;
    // The key is kept as stored, not trimmed or folded, so a later `WHERE name = ?1` hits exactly
    // this row.
    keys.push_back(row.get_text(0));
  }
  return keys;
}

// The name is both the key and the compared text, hence selected twice to fit rows_naming.
constexpr std::string_view kStoredNames = "SELECT name, name FROM categories";
constexpr std::string_view kSymbolCategories =
    "SELECT symbol, category FROM symbols WHERE category IS NOT NULL";

// Whether a stored name or a symbol's category already names `name` (other
// than `except`). A check that cannot run counts as no conflict; the write
// that follows still meets the primary key.
bool category_taken(db::Connection& conn, std::string_view name,
                    std::optional<std::string_view> except = std::nullopt) {
  try {
    // A category that only symbols carry also counts as taken, although list_categories does not
    // show it.
    return !rows_naming(conn, kStoredNames, name, except).empty() ||
           !rows_naming(conn, kSymbolCategories, name, except).empty();
  } catch (const db::Error&) {
    return false;
  }
}

// The result is a view into the caller's text, so that text must outlive it.
std::string_view non_empty_name(std::string_view name) {
  const std::string_view trimmed = text::trim(name);
  if (trimmed.empty()) throw AppError::message("Category name cannot be empty.");
  return trimmed;
}

// Shared by the check made beforehand and the constraint failure, so a conflict reads the same
// either way. It quotes the requested name, not the stored spelling.
AppError already_exists(std::string_view name) {
  return AppError::message(fmt::format("A category named '{}' already exists.", name));
}

// Takes names as rows_naming returned them. Several may go at once, as "Cash" and "cash " are
// separate rows for one category; a result of 0 means none was stored.
int delete_stored_names(db::Connection& conn, const std::vector<std::string>& names) {
  int deleted = 0;
  for (const std::string& n : names) {
    deleted += conn.execute("DELETE FROM categories WHERE name = ?1", {n});
  }
  return deleted;
}

}  // namespace

std::vector<std::string> list_categories(ConnectionManager& mgr, std::optional<DataSource> source) {
  return with_connection(mgr, source, Access::Read, category_names);
}

std::vector<std::string> create_category(ConnectionManager& mgr, std::string_view name,
                                         std::optional<DataSource> source) {
  return with_connection(mgr, source, Access::Write, [&](db::Connection& conn) {
    const std::string_view trimmed = non_empty_name(name);
    if (category_taken(conn, trimmed)) throw already_exists(trimmed);
    try {
      conn.execute("INSERT INTO categories (name) VALUES (?1)", {trimmed});
    } catch (const db::Error& e) {
      // Reached when the check missed a conflict, for instance because it could not run. Other
      // database errors pass through unchanged.
      if (e.code() == SQLITE_CONSTRAINT) throw already_exists(trimmed);
      throw;
    }
    return category_names(conn);
  });
}

std::vector<std::string> rename_category(ConnectionManager& mgr, std::string_view old_name,
                                         std::string_view new_name,
                                         std::optional<DataSource> source) {
  return with_connection(mgr, source, Access::Write, [&](db::Connection& conn) {
    const std::string_view to = non_empty_name(new_name);
    // Unlike the new name, the old one may be blank; it then matches symbols whose category is
    // blank text, which update_symbol_category can store.
    const std::string_view from = text::trim(old_name);
    // A new name that differs from the old one only in case or blanks is no conflict.
    if (category_taken(conn, to, from)) throw already_exists(to);
    // The rename matches rows one by one; a failure part-way leaves nothing half-renamed.
    db::Savepoint savepoint(conn, "rename_category");
    // The matching symbols are collected before the first update, so no open read runs over the
    // table being changed. Symbols spelled "Bonds" and "bonds " both end up with the one new
    // spelling.
    for (const std::string& symbol : rows_naming(conn, kSymbolCategories, from)) {
      conn.execute(
          "UPDATE symbols SET category = ?1, updated_at = CURRENT_TIMESTAMP WHERE symbol = ?2",
          {to, symbol});
    }
    // A category only symbols carry stays off the stored list.
    if (delete_stored_names(conn, rows_naming(conn, kStoredNames, from)) > 0) {
      // The insert must follow the delete: in a rename from "growth" to "Growth" the new row would
      // itself match the old name and be deleted. Stored variants of the old name collapse into
      // this single row.
      conn.execute("INSERT OR IGNORE INTO categories (name) VALUES (?1)", {to});
    }
    savepoint.commit();
    return category_names(conn);
  });
}

std::vector<std::string> delete_category(ConnectionManager& mgr, std::string_view name,
                                         std::optional<DataSource> source) {
  return with_connection(mgr, source, Access::Write, [&](db::Connection& conn) {
    const std::string_view trimmed = non_empty_name(name);
    // Declared outside the try so that a failed count leaves it at 0 and the deletion goes ahead.
    std::size_t in_use = 0;
    try {
      in_use = rows_naming(conn, kSymbolCategories, trimmed).size();
    } catch (const db::Error&) {
      // A count that cannot run counts as no symbols.
    }
    if (in_use > 0) {
      // The ending follows the count: "1 symbol", but "3 symbols".
      throw AppError::message(
          fmt::format("Cannot delete '{}' — it still has {} symbol{}. Move them first.", trimmed,
                      in_use, in_use == 1 ? "" : "s"));
    }
    db::Savepoint savepoint(conn, "delete_category");
    const int deleted = delete_stored_names(conn, rows_naming(conn, kStoredNames, trimmed));
    savepoint.commit();
    // Thrown after the commit, which is harmless because nothing was deleted.
    if (deleted == 0) throw AppError::message(fmt::format("Category '{}' not found.", trimmed));
    return category_names(conn);
  });
}

std::string update_symbol_category(ConnectionManager& mgr, std::string_view symbol,
                                   std::string_view new_category,
                                   std::optional<DataSource> source) {
  return with_connection(mgr, source, Access::Write, [&](db::Connection& conn) {
    const std::string_view s = text::trim(symbol);
    const std::string_view category = text::trim(new_category);
    // The symbol is trimmed but not upper-cased, and the category is not added to the categories
    // table. SQLite counts matched rows even if the value stays the same, so setting the current
    // category again still reports an update.
    const int changed = conn.execute(
        "UPDATE symbols SET category = ?, updated_at = CURRENT_TIMESTAMP WHERE symbol = ?",
        {category, s});
    return changed > 0 ? fmt::format("Updated {} category to '{}'", s, category)
                       : fmt::format("Symbol {} not found", s);
  });
}

std::string reset_categories(ConnectionManager& mgr, std::optional<DataSource> source) {
  return with_connection(mgr, source, Access::Write, [&](db::Connection& conn) {
    // The WHERE clause keeps symbols without a category out of the reported count.
    const int changed =
        conn.execute("UPDATE symbols SET category = NULL WHERE category IS NOT NULL");
    return fmt::format("Reset {} symbol categories to NULL. Ready for re-enrichment.", changed);
  });
}

void register_categories_commands(dispatch::CommandTable& table) {
  using namespace dispatch;
  table.add(query("list_categories", Kind::Sync, params(source),
                  [](Db db, MaybeSource source) { return list_categories(db.mgr, source); }));
  table.add(command("create_category", Kind::Sync, params(arg<Text>("name"), source),
                    [](Db db, const std::string& name, MaybeSource source) {
                      return create_category(db.mgr, name, source);
                    }));
  // Arguments reach the handler by position. Both are strings, so swapping them in params would
  // still compile and rename in the wrong direction.
  table.add(command(
      "rename_category", Kind::Sync,
      params(arg<Text>("oldCategory"), arg<Text>("newCategory"), source),
      [](Db db, const std::string& old_name, const std::string& new_name, MaybeSource source) {
        return rename_category(db.mgr, old_name, new_name, source);
      }));
  table.add(command("delete_category", Kind::Sync, params(arg<Text>("name"), source),
                    [](Db db, const std::string& name, MaybeSource source) {
                      return delete_category(db.mgr, name, source);
                    }));
  // An unknown symbol comes back as ordinary result text, so a caller must read the text to tell
  // it from success.
  table.add(command(
      "update_symbol_category", Kind::Sync,
      params(arg<Text>("symbol"), arg<Text>("newCategory"), source),
      [](Db db, const std::string& symbol, const std::string& category, MaybeSource source) {
        return update_symbol_category(db.mgr, symbol, category, source);
      }));
  table.add(command("reset_categories", Kind::Sync, params(source),
                    [](Db db, MaybeSource source) { return reset_categories(db.mgr, source); }));
}

}  // namespace zarn::host::commands
