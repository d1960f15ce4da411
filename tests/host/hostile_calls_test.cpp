// Every command of the command table called through the test host with
// payloads no front-end sends: wrong types, missing and extra keys, numbers
// out of every range, huge, broken and SQL-laden texts. Each call must get a
// JSON answer below 500, and the database must pass its checks afterwards.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "test_host_process.hpp"
#include "zarn/core/sqlite/connection.hpp"
#include "zarn/host/command_registry.hpp"
#include "zarn/testkit/fake_chart_service.hpp"

namespace {

using zarn::host::build_command_table;
using zarn::host::dispatch::Command;

// Raw JSON texts, so that numbers the JSON library cannot hold and bytes
// that are not UTF-8 reach the host as sent.
const std::vector<std::string> kHostileValues = {
    "null",
    "-1",
    "1e400",
    "-1e400",
    "1.7976931348623157e308",
    "-9223372036854775809",
    "18446744073709551616",
    "\"\"",
    "\"" + std::string(200'000, 'A') + "\"",
    "\"\xff\xfe\xc0\x80\"",
    R"("\udc80 \u0000 end")",
    R"("'; DROP TABLE holdings; --")",
    R"("x' OR '1'='1")",
    R"("%s%n ../../ \\ \"")",
    R"([null, 1, "a", {}])",
    R"({"Demo": null, "symbol": "' OR 1=1 --"})",
};

// Values tried, in order, to find one each key decodes; the hostile value
// then replaces one key while the others hold theirs, so it reaches the body.
const std::vector<std::string> kPlausibleValues = {"\"X\"", "[\"X\"]", "1", "true", "{}", "[]"};

std::string object_of(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string out = "{";
  for (const auto& [key, value] : fields) {
    if (out.size() > 1) out += ",";
    out += nlohmann::json(key).dump() + ":" + value;
  }
  return out + "}";
}

class HostileCalls : public ::testing::Test {
 protected:
  // The call's answer must be JSON under a status below 500.
  void call(const Command& command, const std::string& body,
            const char* content_type = "application/json") {
    const TestHost::Reply reply = host_.post("/ipc/" + command.name, body, content_type);
    ASSERT_NE(reply.status, 0) << command.name << ": no answer (the host is gone?) to "
                               << body.substr(0, 200);
    EXPECT_LT(reply.status, 500) << command.name << " " << body.substr(0, 200);
    EXPECT_FALSE(reply.body.empty()) << command.name << " " << body.substr(0, 200);
    EXPECT_TRUE(nlohmann::json::accept(reply.body))
        << command.name << " answered " << reply.body.substr(0, 200);
    last_answer_ = reply.body;
  }

  // A value for each key that its decoder takes, found by asking the host.
  std::vector<std::pair<std::string, std::string>> plausible_payload(const Command& command) {
    std::vector<std::pair<std::string, std::string>> fields;
    for (const std::string& key : command.keys) {
      const std::string named = "invalid args `" + key + "`";
      fields.emplace_back(key, kPlausibleValues.back());
      for (const std::string& value : kPlausibleValues) {
        fields.back().second = value;
        call(command, object_of(fields));
        if (last_answer_.find(named) == std::string::npos) break;
      }
    }
    return fields;
  }

  void check_database() {
    zarn::db::Connection conn = zarn::db::Connection::open(
        (host_.data_dir() / "portfolio.db").string(), SQLITE_OPEN_READONLY);
    EXPECT_EQ(conn.query_row<std::string>("PRAGMA integrity_check", {},
                                          [](const zarn::db::Row& r) { return r.get_text(0); }),
              "ok");
    EXPECT_TRUE(conn.query_all<std::string>("PRAGMA foreign_key_check", {},
                                            [](const zarn::db::Row& r) { return r.get_text(0); })
                    .empty());
  }

  zarn::testing::FakeChartService market_{{.status = 404, .body = "{}"}};
  TestHost host_{TestHost::UserDb::Seeded, {}, "data", market_.base_url()};
  std::string last_answer_;
};

TEST_F(HostileCalls, EveryCommandAnswersEveryPayload) {
  const auto table = build_command_table();
  for (const Command* command : table.all()) {
    // It reads no payload and would start the desktop's file manager.
    if (command->name == "open_downloads_folder") continue;
    SCOPED_TRACE(command->name);
    for (const char* body : {"", "{}", "[]", "null", "1e400", "\"text\"", "{\"zzz\": 1}", "{"}) {
      call(*command, body);
    }
    call(*command, "\x01\x02\xff", "application/octet-stream");

    auto fields = plausible_payload(*command);
    fields.emplace_back("unexpectedKey", "\"'; DROP TABLE symbols; --\"");
    call(*command, object_of(fields));
    fields.pop_back();
    for (std::size_t k = 0; k < fields.size(); ++k) {
      const std::string kept = fields[k].second;
      for (const std::string& value : kHostileValues) {
        fields[k].second = value;
        call(*command, object_of(fields));
      }
      fields[k].second = kept;
    }
    if (HasFatalFailure()) return;
  }
  check_database();
}

}  // namespace
