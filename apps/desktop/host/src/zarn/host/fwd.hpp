#pragma once

#include <nlohmann/json_fwd.hpp>

// The host's types that headers only name (by reference or pointer); a source
// that uses one includes its own header.
namespace zarn::host {

class ConnectionManager;
struct AppContext;

namespace dispatch {
using Json = nlohmann::ordered_json;
class Reader;
class CommandTable;
class Executor;
}  // namespace dispatch

namespace json {
class Writer;
}  // namespace json

}  // namespace zarn::host
