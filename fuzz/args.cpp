// The argument decoder over any JSON payload: every getter either returns a
// value of its type or rejects with the decoder's own wording.
#include "zarn/host/dispatch/args.hpp"

#include <array>
#include <functional>
#include <nlohmann/json.hpp>

#include "fuzz_support.hpp"
#include "zarn/host/app_context.hpp"

namespace {

using zarn::host::dispatch::Args;
using zarn::host::dispatch::Json;

// A record with a field of every kind the input records use.
struct FuzzRecord {
  std::string symbol;
  std::optional<std::string> note;
  std::string kind = "security";
  std::int64_t id = 0;
  std::optional<double> amount;
  bool confirmed = false;
};

namespace json = zarn::host::json;

constexpr auto fields(json::Of<FuzzRecord>) {
  return std::tuple{
      json::field("symbol", &FuzzRecord::symbol), json::field("note", &FuzzRecord::note),
      json::defaulted("kind", &FuzzRecord::kind), json::field("id", &FuzzRecord::id),
      json::field("amount", &FuzzRecord::amount), json::field("confirmed", &FuzzRecord::confirmed),
  };
}

const std::array<std::function<void(Args&, std::string_view)>, 11> kGetters = {{
    [](Args& a, std::string_view k) { (void)a.text(k); },
    [](Args& a, std::string_view k) { (void)a.opt_text(k); },
    [](Args& a, std::string_view k) { (void)a.opt_i32(k); },
    [](Args& a, std::string_view k) { (void)a.i64(k); },
    [](Args& a, std::string_view k) { (void)a.opt_i64(k); },
    [](Args& a, std::string_view k) { (void)a.number(k); },
    [](Args& a, std::string_view k) { (void)a.boolean(k); },
    [](Args& a, std::string_view k) { (void)a.text_list(k); },
    [](Args& a, std::string_view) { (void)a.source(); },
    [](Args& a, std::string_view k) { (void)a.record<FuzzRecord>(k); },
    [](Args& a, std::string_view k) { (void)a.record_list<FuzzRecord>(k); },
}};
constexpr std::size_t kSourceGetter = 8;  // reads its fixed key "source"

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zarn;
  const Json payload = Json::parse(fuzz::as_text(data, size), nullptr, false);
  if (payload.is_discarded()) return 0;
  std::vector<std::string> keys = {"symbol", "amount", "paths", "record", "source"};
  if (payload.is_object()) {
    // Argument names are fixed identifiers, and what() ends at a NUL, so a key
    // holding one could not be found in the rejection's text.
    for (const auto& item : payload.items()) {
      if (!item.key().contains('\0')) keys.push_back(item.key());
    }
  }
  host::AppContext app;
  for (const std::string& key : keys) {
    for (std::size_t g = 0; g < kGetters.size(); ++g) {
      const std::array<std::string, 1> declared = {g == kSourceGetter ? "source" : key};
      Args args("fuzz_command", declared, &payload, app);
      try {
        kGetters[g](args, declared[0]);
      } catch (const host::dispatch::Rejection& e) {
        const std::string_view text = e.what();
        fuzz::expect(
            text.starts_with("invalid args `" + declared[0] + "` for command `fuzz_command`: "),
            "rejection names key and command");
      }
    }
  }
  return 0;
}
