#include "zarn/host/db/schema_objects.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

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

// The collating sequence SQLite gives a column (no pragma reads it).
std::string collation_of(db::Connection& conn, const std::string& table,
                         const std::string& column) {
  const char* collation = nullptr;
  if (sqlite3_table_column_metadata(conn.handle(), "main", table.c_str(), column.c_str(), nullptr,
                                    &collation, nullptr, nullptr, nullptr) != SQLITE_OK ||
      collation == nullptr) {
    return {};
  }
  return collation;
}

// Each column by its name with all it declares: type, NOT NULL, default,
// place in the primary key, generated or not, and collation.
std::map<std::string, std::string> declarations_of(db::Connection& conn, const std::string& table) {
  std::map<std::string, std::string> out;
  conn.for_each_row(
      "SELECT name, format('%s|%d|%s|%d|%d', type, \"notnull\", quote(dflt_value), pk, hidden) "
      "FROM pragma_table_xinfo(?1)",
      {table}, [&](const db::Row& r) {
        const std::string name = r.get_text(0);
        out.emplace(name, r.get_text(1) + "|" + collation_of(conn, table, name));
      });
  return out;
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
  return texts_of(
      conn,
      "SELECT '(' || (SELECT group_concat(name, ', ') FROM pragma_index_info(l.name)) || ')' "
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

// Why the constraints of one kind (`noun`) of the table `name` differ from
// the expected ones, if they do: the first one of them it has that is not
// expected, else the first expected one it lacks.
std::optional<std::string> constraints_difference(std::string_view name, std::string_view noun,
                                                  const std::set<std::string>& got,
                                                  const std::set<std::string>& want) {
  for (const std::string& item : got) {
    if (!want.contains(item)) {
      return fmt::format("the table \"{}\" has a {} ZARN Terminal does not create: {}", name, noun,
                         item);
    }
  }
  for (const std::string& item : want) {
    if (!got.contains(item)) {
      return fmt::format("the table \"{}\" lacks the {} {}", name, noun, item);
    }
  }
  return std::nullopt;
}

std::string not_created(const std::string& name, const Object& object) {
  return fmt::format("the {} \"{}\" is not one ZARN Terminal creates", object.type, name);
}

std::string differs(const std::string& name, const Object& object) {
  return fmt::format("the {} \"{}\" differs from the one ZARN Terminal creates", object.type, name);
}

// What sets the table `name` of `got_db` apart from the one of `want_db` by
// what the two declare (columns, checks, foreign and unique keys), if
// anything does.
std::optional<std::string> declared_difference(db::Connection& want_db, db::Connection& got_db,
                                               const std::string& name) {
  const std::map<std::string, std::string> want = declarations_of(want_db, name);
  const std::map<std::string, std::string> got = declarations_of(got_db, name);
  for (const auto& [column, declared] : want) {
    if (!got.contains(column)) {
      return fmt::format("the table \"{}\" has no column \"{}\"", name, column);
    }
  }
  for (const auto& [column, declared] : got) {
    const auto found = want.find(column);
    if (found == want.end()) {
      return fmt::format("the table \"{}\" has a column \"{}\" that ZARN Terminal does not create",
                         name, column);
    }
    if (found->second != declared) {
      return fmt::format(
          "the column \"{}\" of the table \"{}\" differs from the one ZARN Terminal creates",
          column, name);
    }
  }
  if (auto why = constraints_difference(name, "constraint", checks_of(statement_of(got_db, name)),
                                        checks_of(statement_of(want_db, name)))) {
    return why;
  }
  if (auto why = constraints_difference(name, "foreign key", foreign_keys_of(got_db, name),
                                        foreign_keys_of(want_db, name))) {
    return why;
  }
  return constraints_difference(name, "unique key", unique_keys_of(got_db, name),
                                unique_keys_of(want_db, name));
}

// The tables SQLite keeps for itself, each with the one statement it writes.
const std::map<std::string_view, std::string_view> kSqliteTables = {
    {"sqlite_sequence", "CREATE TABLE sqlite_sequence(name,seq)"},
    {"sqlite_stat1", "CREATE TABLE sqlite_stat1(tbl,idx,stat)"},
    {"sqlite_stat2", "CREATE TABLE sqlite_stat2(tbl,idx,sampleno,sample)"},
    {"sqlite_stat3", "CREATE TABLE sqlite_stat3(tbl,idx,neq,nlt,ndlt,sample)"},
    {"sqlite_stat4", "CREATE TABLE sqlite_stat4(tbl,idx,neq,nlt,ndlt,sample)"},
};

bool is_sqlites_own(const std::string& name, const Object& object) {
  if (object.type == "index" && !object.sql) return name.starts_with("sqlite_autoindex_");
  const auto table = kSqliteTables.find(name);
  return table != kSqliteTables.end() && object.type == "table" && object.table == name &&
         object.sql == table->second;
}

const Object* find(const Objects& objects, const std::string& name) {
  const auto found = objects.by_name.find(name);
  return found == objects.by_name.end() ? nullptr : &found->second;
}

}  // namespace

Objects read_objects(db::Connection& conn) {
  Objects out;
  conn.for_each_row(
      "SELECT name, type, tbl_name, sql FROM sqlite_schema", {}, [&](const db::Row& r) {
        std::string name = r.get_text(0);
        Object object{.type = r.get_text(1), .table = r.get_text(2), .sql = r.get_opt_text(3)};
        if (is_sqlites_own(name, object)) return;
        if (!out.by_name.emplace(name, std::move(object)).second && !out.repeated) {
          out.repeated = std::move(name);
        }
      });
  return out;
}

bool same_object(const Objects& got, const Objects& want, const std::string& name) {
  const Object* a = find(got, name);
  const Object* b = find(want, name);
  return a != nullptr && b != nullptr && a->type == b->type && a->table == b->table &&
         a->sql == b->sql;
}

Comparison compare(const Expected& expected, db::Connection& conn, const Objects& objects) {
  const auto refused = [](std::string why) { return Comparison{.refusal = std::move(why)}; };
  if (objects.repeated) {
    return refused(fmt::format("its schema names \"{}\" twice", *objects.repeated));
  }
  const Objects required = read_objects(expected.at_version);
  const Objects allowed = read_objects(expected.latest);
  // Every object the file holds is one of ours, as we write it.
  for (const auto& [name, got] : objects.by_name) {
    const Object* at_version = find(required, name);
    const Object* want = at_version != nullptr ? at_version : find(allowed, name);
    if (want == nullptr) return refused(not_created(name, got));
    if (got.type != want->type) {
      if (want->type == "table") {
        return refused(fmt::format("the table \"{}\" is a {}", name, got.type));
      }
      return refused(not_created(name, got));
    }
    if (got.table != want->table) return refused(differs(name, got));
    if (got.sql != want->sql) {
      // Only an ordinary table's columns are read: a virtual table's would
      // be asked of the module that keeps it, over the file's own data.
      if (got.type == "table" && got.sql && got.sql->starts_with("CREATE TABLE")) {
        db::Connection& want_db = at_version != nullptr ? expected.at_version : expected.latest;
        if (auto why = declared_difference(want_db, conn, name)) return refused(*why);
      }
      return refused(differs(name, got));
    }
  }
  // What the file lacks: a table it must have, or a step still to run.
  Comparison result;
  for (const auto& [name, want] : allowed.by_name) {
    if (objects.by_name.contains(name)) continue;
    if (want.type == "table" && required.by_name.contains(name)) {
      return refused(fmt::format("the table \"{}\" is missing", name));
    }
    result.incomplete = true;
  }
  return result;
}

}  // namespace zarn::host::schema
