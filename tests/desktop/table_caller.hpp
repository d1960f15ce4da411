/*
 * Lets a test call a command by its name and JSON text and get the answer of its body, with no
 * bridge in between. Databases, context and command table are members, so calls on one TableCaller
 * see what earlier ones stored.
 */
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "body_answer.hpp"
#include "zarn/host/app_context.hpp"
#include "zarn/host/command_registry.hpp"
#include "zarn/host/dispatch/args.hpp"
#include "zarn/host/dispatch/command_table.hpp"
#include "zarn/testkit/databases.hpp"

namespace zarn::testing {

// Calls a command of the program's table as the bridge would, on migrated
// temporary databases.
struct TableCaller {
  // The shared_ptr is made with an empty owner, so it never deletes the manager, which belongs to
  // dbs.
  explicit TableCaller(std::string market_base_url = "")
      : app{.conn_mgr = std::shared_ptr<host::ConnectionManager>(std::shared_ptr<void>(), &dbs.mgr),
            .data_dir = dbs.dir.path(),
            .resource_dir = dbs.dir.path(),
            .market_base_url = std::move(market_base_url)} {}

  // Must stay ahead of app, whose initialiser reads dbs: members are built in order of
  // declaration.
  ManagedDatabases dbs;
  // The context borrows the fixture's manager.
  host::AppContext app;
  host::dispatch::CommandTable table = host::build_command_table();

  host::dispatch::Json call(std::string_view name, std::string_view payload) {
    const host::dispatch::Command* command = table.find(name);
    if (command == nullptr) throw std::runtime_error("no command " + std::string(name));
    const host::dispatch::Json value = host::dispatch::Json::parse(payload);
    host::dispatch::Args args(command->name, command->keys, &value, app);
    return body_answer(*command, args);
  }
};

}  // namespace zarn::testing
