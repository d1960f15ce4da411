#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "body_answer.hpp"
#include "zarn/core/text/numbers.hpp"
#include "zarn/host/app_context.hpp"
#include "zarn/host/command_registry.hpp"
#include "zarn/testkit/databases.hpp"

namespace zarn::testing {

// Migrated demo and user databases with a few known symbols in the user one,
// and calls through the real command table.
struct CatalogDatabases : ManagedDatabases {
  CatalogDatabases() {
    seed(
        "INSERT INTO symbols (symbol, description) VALUES ('VTI', 'Total'), ('BND', 'Bond'), "
        "('SCHD', 'Dividend');");
  }

  void seed(std::string_view sql) {
    on_user([&](db::Connection& c) { c.execute_batch(sql); });
  }
  // Written beside the manager's read-only demo connection.
  void seed_demo(std::string_view sql) { host::open_write_connection(demo).execute_batch(sql); }
  // The first column of the first row as text: "NULL", "12", "3.4", "abc".
  std::string value(const std::string& sql) {
    return on_user([&](db::Connection& c) {
      return c.query_row<std::string>(sql, {}, [](const db::Row& r) {
        if (r.type(0) == db::ColumnType::Null) return std::string("NULL");
        if (r.type(0) == db::ColumnType::Text) return r.get_text(0);
        if (r.type(0) == db::ColumnType::Integer) return std::to_string(r.get_i64(0));
        return text::format_f64(r.get_double(0));
      });
    });
  }

  // The command's JSON answer, or its rejection text as a JSON string.
  nlohmann::ordered_json call(const std::string& command, const std::string& payload) {
    static const host::dispatch::CommandTable table = host::build_command_table();
    const host::dispatch::Command* c = table.find(command);
    if (c == nullptr) return "not registered";
    host::AppContext app;
    app.conn_mgr = std::shared_ptr<host::ConnectionManager>(std::shared_ptr<void>(), &mgr);
    const auto json = nlohmann::ordered_json::parse(payload);
    host::dispatch::Args args(command, c->keys, &json, app);
    try {
      return body_answer(*c, args);
    } catch (const std::exception& e) {
      return e.what();
    }
  }
};

}  // namespace zarn::testing
