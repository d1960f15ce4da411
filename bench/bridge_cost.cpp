// zarn_bridge_cost DB < PROBE_OUTPUT: what each large answer costs on its way
// to the page, from the window probe's "bridge cost" line (each call, its
// answer's length, the time from the call to the answer's arrival in the page,
// JSON.parse's time and the time until the call's promise was resolved) and the host's side
// measured here on a copy of the same database: the command through the dispatcher (its answer text
// included), the bridge's envelope and the JavaScript string made from it.
// What is left of the round trip is the hand-over: the reply serialised and
// sent to the web process, read there and passed to the page's world.
#include <fmt/format.h>
#include <jsc/jsc.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "zarn/host/startup.hpp"
#include "zarn/shell/bridge.hpp"
#include "zarn/shell/gtk_util.hpp"
#include "zarn/testkit/command_caller.hpp"
#include "zarn/testkit/portfolio_generator.hpp"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr int kRuns = 5;
constexpr std::string_view kProbeLine = "probe bridge calls: ";

// The median ms of kRuns runs of `work`.
double median_ms(const std::function<void()>& work) {
  std::vector<double> ms;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  std::ranges::sort(ms);
  return ms[kRuns / 2];
}

Json probe_calls() {
  for (std::string line; std::getline(std::cin, line);) {
    if (line.starts_with(kProbeLine)) return Json::parse(line.substr(kProbeLine.size()));
  }
  throw std::runtime_error("no line \"probe bridge calls\" on standard input");
}

}  // namespace

int main(int argc, char** argv) {
  namespace kit = zarn::testing;
  if (argc != 2) {
    fmt::print(stderr, "usage: zarn_bridge_cost DB < PROBE_OUTPUT\n");
    return 2;
  }
  const fs::path dir =
      fs::temp_directory_path() / fmt::format("zarn-bridge-{}", std::random_device{}());
  try {
    const Json calls = probe_calls();
    fs::create_directories(dir);
    fs::copy_file(argv[1], zarn::host::database_path(dir));
    zarn::host::AppContext app = kit::start_program(dir, zarn::text::today_utc());
    kit::CommandCaller caller(app);
    const zarn::shell::GObjectPtr<JSCContext> context(jsc_context_new());
    fmt::print(
        "| call | answer | command | envelope | JS string | hand-over and back | JSON.parse | "
        "round trip | call to answer taken |\n|---|---|---|---|---|---|---|---|---|\n");
    for (const Json& call : calls) {
      const std::string command = call["command"];
      zarn::host::dispatch::Outcome answer;
      const double command_ms = median_ms([&] { answer = caller.answer(command, call["args"]); });
      std::string envelope;
      const double envelope_ms =
          median_ms([&] { envelope = zarn::shell::answer_envelope(answer); });
      const double string_ms = median_ms([&] {
        const zarn::shell::GBytesPtr bytes(g_bytes_new_static(envelope.data(), envelope.size()));
        const zarn::shell::GObjectPtr<JSCValue> value(
            jsc_value_new_string_from_bytes(context.get(), bytes.get()));
      });
      const double trip_ms = call["roundTripMs"];
      const double parse_ms = call["parseMs"];
      const double resolved_ms = call["resolvedMs"];
      fmt::print(
          "| `{}` | {:.2f} MB | {:.1f} ms | {:.1f} ms | {:.1f} ms | {:.1f} ms | {:.1f} ms | "
          "{:.1f} ms | {:.1f} ms |\n",
          command, static_cast<double>(envelope.size()) / 1e6, command_ms, envelope_ms, string_ms,
          trip_ms - command_ms - envelope_ms - string_ms, parse_ms, trip_ms, resolved_ms);
    }
  } catch (const std::exception& e) {
    fmt::print(stderr, "zarn_bridge_cost: {}\n", e.what());
    fs::remove_all(dir);
    return 1;
  }
  fs::remove_all(dir);
  return 0;
}
