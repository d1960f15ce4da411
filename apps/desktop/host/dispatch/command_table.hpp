#pragma once

#include <concepts>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "dispatch/args.hpp"
#include "json/writer.hpp"

namespace zarn::host::dispatch {

// A task runs off the main thread; a network task is a task that waits on
// the market-data service.
enum class Kind { Sync, Task, NetworkTask };

// Writes the command's result into the answer. Made from a function of the
// arguments that returns the result (written with json::Writer::value) or
// nothing (answered null), or from one that writes the result itself.
class Body {
 public:
  template <typename F>
  requires std::invocable<F&, Args&, json::Writer&> Body(F f)
      : run_(std::move(f)) {}  // NOLINT(google-explicit-constructor)

  template <typename F>
  requires std::invocable<F&, Args&> Body(F f)  // NOLINT(google-explicit-constructor)
      : run_([f = std::move(f)](Args& args, json::Writer& out) mutable {
          if constexpr (std::is_void_v<std::invoke_result_t<F&, Args&>>) {
            f(args);
            out.null();
          } else {
            out.value(f(args));
          }
        }) {}

  void operator()(Args& args, json::Writer& out) const { run_(args, out); }

 private:
  std::function<void(Args&, json::Writer&)> run_;
};

struct Command {
  std::string name;
  Kind kind;
  std::vector<std::string> keys;  // payload keys in declaration order (after connMgr/appHandle)
  Body body;
};

class CommandTable {
 public:
  // A name can be registered once; a second registration is a programming error.
  void add(Command command);
  // Exact, case-sensitive match of the whole name.
  const Command* find(std::string_view name) const;
  // In registration order.
  std::vector<const Command*> all() const;

 private:
  std::vector<Command> commands_;
};

// Every command of the program.
CommandTable build_command_table();

}  // namespace zarn::host::dispatch
