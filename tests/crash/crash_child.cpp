// zarn_crash_child DATA_DIR RESOURCE_DIR MARKET_URL [COMMAND PAYLOAD]: starts
// the back end on DATA_DIR as the program does, says "ready", runs one
// command of the command table and says "done". The crash-safety test kills
// it anywhere in between; without a command it is a plain start.
#include <iostream>
#include <nlohmann/json.hpp>

#include "zarn/host/app_context.hpp"
#include "zarn/host/command_registry.hpp"
#include "zarn/host/startup.hpp"

int main(int argc, char** argv) {
  if (argc != 4 && argc != 6) {
    std::cerr << "usage: zarn_crash_child DATA_DIR RESOURCE_DIR MARKET_URL [COMMAND PAYLOAD]\n";
    return 2;
  }
  try {
    zarn::host::AppContext app{.conn_mgr = nullptr,
                               .data_dir = argv[1],
                               .resource_dir = argv[2],
                               .market_base_url = argv[3]};
    zarn::host::setup_app(app);
    std::cout << "ready" << std::endl;
    if (argc == 6) {
      namespace dispatch = zarn::host::dispatch;
      const dispatch::CommandTable table = zarn::host::build_command_table();
      const dispatch::Command* command = table.find(argv[4]);
      if (command == nullptr) throw std::runtime_error(std::string("no command ") + argv[4]);
      const dispatch::Json payload = dispatch::Json::parse(argv[5]);
      dispatch::Args args(command->name, command->keys, &payload, app);
      zarn::host::json::Writer answer;
      command->body(args, answer);
    }
    std::cout << "done" << std::endl;
  } catch (const std::exception& e) {
    std::cerr << "zarn_crash_child: " << e.what() << '\n';
    return 1;
  }
}
