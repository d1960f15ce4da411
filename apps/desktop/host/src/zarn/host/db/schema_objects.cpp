#include "zarn/host/db/schema_objects.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string_view>

namespace zarn::host::schema {

namespace {

std::set<std::string> texts_of(db::Connection& conn, std::string_view sql, std::string_view table) {
  std::set<std::string> out;
  conn.for_each_row(sql, {table}, [&](const db::Row& r) { out.insert(r.get_text(0)); });
  return out;
}

// Each column by its name, a generated one marked.
std::set<std::string> columns_of(db::Connection& conn, std::string_view table) {
  return texts_of(conn,
                  "SELECT name || CASE WHEN hidden > 1 THEN ' (generated)' ELSE '' END "
                  "FROM pragma_table_xinfo(?1)",
                  table);
}

std::set<std::string> foreign_keys_of(db::Connection& conn, std::string_view table) {
  return texts_of(conn,
                  "SELECT format('(%s) to %s(%s) on update %s on delete %s', \"from\", \"table\", "
                  "coalesce(\"to\", ''), on_update, on_delete) FROM pragma_foreign_key_list(?1)",
                  table);
}

// The column lists of the table's own unique constraints (its primary key
// included), not of the indexes created beside it.
std::set<std::string> unique_keys_of(db::Connection& conn, std::string_view table) {
  return texts_of(conn,
                  "SELECT (SELECT group_concat(name, ', ') FROM pragma_index_info(l.name)) "
                  "FROM pragma_index_list(?1) AS l WHERE l.\"unique\" AND l.origin <> 'c' "
                  "AND l.name LIKE 'sqlite_autoindex_%'",
                  table);
}

std::string statement_of(db::Connection& conn, std::string_view table) {
  return conn.query_row<std::string>(
      "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ?1", {table},
      [](const db::Row& r) { return r.get_text(0); });
}

// The CHECK constraints of a CREATE TABLE statement, each "CHECK (...)" with
// its white space collapsed; quoted texts and names are passed over whole.
std::set<std::string> checks_of(std::string_view sql) {
  std::set<std::string> out;
  const auto is_word = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
  };
  const auto skip_quoted = [&](std::size_t at) {
    const char close = sql[at] == '[' ? ']' : sql[at];
    const std::size_t end = sql.find(close, at + 1);
    return end == std::string_view::npos ? sql.size() : end + 1;
  };
  for (std::size_t i = 0; i < sql.size();) {
    const char c = sql[i];
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
      i = skip_quoted(i);
      continue;
    }
    const bool keyword = (i == 0 || !is_word(sql[i - 1])) && i + 5 <= sql.size() &&
                         (i + 5 == sql.size() || !is_word(sql[i + 5])) &&
                         std::ranges::equal(sql.substr(i, 5), std::string_view("CHECK"),
                                            [](char a, char b) { return std::toupper(a) == b; });
    if (!keyword) {
      ++i;
      continue;
    }
    std::string check = "CHECK ";
    std::size_t j = sql.find('(', i + 5);
    for (int depth = 0; j < sql.size(); ++j) {
      const char d = sql[j];
      if (d == '\'' || d == '"' || d == '`' || d == '[') {
        const std::size_t end = skip_quoted(j);
        check.append(sql.substr(j, end - j));
        j = end - 1;
        continue;
      }
      if (std::isspace(static_cast<unsigned char>(d))) {
        if (check.back() != ' ') check += ' ';
        continue;
      }
      check += d;
      if (d == '(') ++depth;
      if (d == ')' && --depth == 0) break;
    }
    out.insert(check);
    i = j;
  }
  return out;
}

// The first of `got` that `want` lacks.
std::optional<std::string> first_extra(const std::set<std::string>& got,
                                       const std::set<std::string>& want) {
  for (const std::string& item : got) {
    if (!want.contains(item)) return item;
  }
  return std::nullopt;
}

std::string not_created(const std::string& name, const Object& object) {
  return fmt::format("the {} \"{}\" is not one ZARN Terminal creates", object.type, name);
}

// Why the table `name`, which `tables_db` holds, is not the expected one,
// if it is not: held by what it holds and what it refuses (columns, checks,
// foreign and unique keys), not by the text of its statement, which older
// versions wrote otherwise. `required` holds the columns it must have.
std::optional<std::string> table_difference(db::Connection& required, db::Connection& allowed,
                                            db::Connection& tables_db, const std::string& name) {
  const std::set<std::string> have = columns_of(tables_db, name);
  if (const auto missing = first_extra(columns_of(required, name), have)) {
    return fmt::format("the table \"{}\" has no column \"{}\"", name, *missing);
  }
  if (const auto extra = first_extra(have, columns_of(allowed, name))) {
    return fmt::format("the table \"{}\" has a column \"{}\" that ZARN Terminal does not create",
                       name, *extra);
  }
  if (const auto extra = first_extra(checks_of(statement_of(tables_db, name)),
                                     checks_of(statement_of(allowed, name)))) {
    return fmt::format("the table \"{}\" has a constraint ZARN Terminal does not create: {}", name,
                       *extra);
  }
  if (const auto extra =
          first_extra(foreign_keys_of(tables_db, name), foreign_keys_of(allowed, name))) {
    return fmt::format("the table \"{}\" has a foreign key ZARN Terminal does not create: {}", name,
                       *extra);
  }
  if (const auto extra =
          first_extra(unique_keys_of(tables_db, name), unique_keys_of(allowed, name))) {
    return fmt::format("the table \"{}\" has a unique key ZARN Terminal does not create: ({})",
                       name, *extra);
  }
  return std::nullopt;
}

}  // namespace

Objects read_objects(db::Connection& conn) {
  Objects out;
  conn.for_each_row(
      "SELECT name, type, coalesce(sql, '') FROM sqlite_schema "
      "WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
      {}, [&](const db::Row& r) {
        out.emplace(r.get_text(0), Object{.type = r.get_text(1), .sql = r.get_text(2)});
      });
  return out;
}

Comparison compare(const Expected& expected, db::Connection& tables_db, const Objects& objects,
                   Tables tables) {
  const Objects required = read_objects(expected.at_version);
  const Objects allowed = read_objects(expected.latest);
  const auto refused = [](std::string why) { return Comparison{.refusal = std::move(why)}; };
  // What runs statements of its own (a trigger, a view) is told first.
  for (const auto& [name, object] : objects) {
    if ((object.type == "trigger" || object.type == "view") && !allowed.contains(name)) {
      return refused(not_created(name, object));
    }
  }
  Comparison result;
  for (const auto& [name, want] : allowed) {
    const auto found = objects.find(name);
    const Object* got = found == objects.end() ? nullptr : &found->second;
    const bool at_version = required.contains(name);
    if (got != nullptr && got->type != want.type) {
      if (want.type == "table")
        return refused(fmt::format("the table \"{}\" is a {}", name, got->type));
      return refused(not_created(name, *got));
    }
    if (want.type != "table") {
      if (got == nullptr) {
        result.incomplete = true;
      } else if (got->sql != want.sql) {
        return refused(not_created(name, *got));
      }
      continue;
    }
    // A table a migrated copy holds is read there; one the file lacks is
    // either missing or still to be made by a migration it has not run.
    if (got == nullptr && tables == Tables::AsRecorded) {
      if (at_version) return refused(fmt::format("the table \"{}\" is missing", name));
      result.incomplete = true;
      continue;
    }
    db::Connection& columns = at_version ? expected.at_version : expected.latest;
    if (auto why = table_difference(columns, expected.latest, tables_db, name)) {
      return refused(*why);
    }
  }
  for (const auto& [name, object] : objects) {
    if (!allowed.contains(name)) return refused(not_created(name, object));
  }
  return result;
}

}  // namespace zarn::host::schema
