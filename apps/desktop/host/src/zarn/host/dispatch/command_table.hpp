#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "zarn/host/dispatch/args.hpp"
#include "zarn/host/dispatch/params.hpp"
#include "zarn/host/dispatch/record_shapes.hpp"
#include "zarn/host/dispatch/script_type.hpp"
#include "zarn/host/dispatch/signature.hpp"
#include "zarn/host/json/writer.hpp"

namespace zarn::host::dispatch {

// A task runs off the main thread; a network task is a task that waits on
// the market-data service.
enum class Kind { Sync, Task, NetworkTask };

// What a body of a call on the database is handed besides its arguments.
struct Db {
  ConnectionManager& mgr;
  AppContext& app;
};

// Lets a body size the answer before writing it.
template <typename T>
class Answer {
 public:
  explicit Answer(json::Writer& out) : out_(out) {}
  void reserve(std::size_t bytes) { out_.reserve(bytes); }
  void write(const T& value) { out_.value(value); }

 private:
  json::Writer& out_;
};

struct Command {
  std::string name;
  Kind kind;
  std::vector<Param> params;      // payload arguments in decoding order (after connMgr/appHandle)
  std::vector<std::string> keys;  // their keys, for the decoder
  std::string result;             // the answer's type as the front-end names it
  std::vector<RecordShape> records;  // the records its arguments and answer name
  // Decodes the arguments and writes the command's result into the answer.
  std::function<void(Args&, json::Writer&)> body;
  // Declared with `query`: it changes nothing, so the page may keep its
  // answers until a write; it runs with the connection's query_only on.
  bool only_reads = false;
  // Whether its body is handed the databases (its context is Db).
  bool uses_database = false;
};

template <typename... P>
constexpr std::tuple<P...> params(P... p) {
  return {p...};
}

// A command from its declared arguments and a body taking, after its context
// (Db, or AppContext& when it needs no database), exactly their decoded values
// in order. The body returns its result (void: answered null) or, when its last
// parameter is an Answer<T>&, writes it there.
template <typename... P, typename F>
Command command(std::string name, Kind kind, std::tuple<P...> declared, F body) {
  using Sig = detail::Signature<F>;
  using Context = typename Sig::Context;
  constexpr bool database = std::is_same_v<Context, Db>;
  static_assert(database || std::is_same_v<Context, AppContext&>,
                "a body's first parameter is Db or AppContext&");
  constexpr bool writes = Sig::Values::size == sizeof...(P) + 1;
  static_assert(std::is_same_v<typename Sig::Values::template Decayed<sizeof...(P)>,
                               std::tuple<typename P::Value...>>,
                "a body's parameters are the declared arguments' values, in order");
  using Result = typename detail::ResultOf<Sig, writes>::type;

  Command out{std::move(name), kind, {}, {}, script_type<Result>(), {}, {}};
  out.uses_database = database;
  std::apply([&](const P&... p) { (out.params.push_back(p.describe()), ...); }, declared);
  (add_record_shapes<typename P::Value>(Flow::Input, out.records), ...);
  add_record_shapes<Result>(Flow::Answer, out.records);
  for (const Param& p : out.params) out.keys.push_back(p.key);
  out.body = [declared, body = std::move(body)](Args& a, json::Writer& writer) {
    // The database is asked for before any argument is decoded.
    Context context = [&]() -> Context {
      if constexpr (database) {
        return Db{a.conn_mgr(), a.app()};
      } else {
        return a.app();
      }
    }();
    // A braced list decodes in declaration order.
    auto values = std::apply(
        [&](const P&... p) { return std::tuple<typename P::Value...>{p.read(a)...}; }, declared);
    std::apply(
        [&](auto&&... v) {
          if constexpr (writes) {
            Answer<Result> answer(writer);
            body(context, std::move(v)..., answer);
          } else if constexpr (std::is_void_v<Result>) {
            body(context, std::move(v)...);
            writer.null();
          } else {
            writer.value(body(context, std::move(v)...));
          }
        },
        std::move(values));
  };
  return out;
}

// A command that only reads: declared like `command`, its database steps run
// with query_only on, so a write inside one fails instead of going unseen.
template <typename... P, typename F>
Command query(std::string name, Kind kind, std::tuple<P...> declared, F body) {
  Command out = command(std::move(name), kind, std::move(declared), std::move(body));
  out.only_reads = true;
  return out;
}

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

}  // namespace zarn::host::dispatch
