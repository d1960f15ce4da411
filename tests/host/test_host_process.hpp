#pragma once

#include <httplib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "zarn/testkit/databases.hpp"
#include "zarn/testkit/temp_dir.hpp"
#include "zarn/testkit/test_host_process.hpp"

// A migrated database holding one symbol in one account.
inline void make_database(const std::filesystem::path& path, const std::string& symbol) {
  zarn::db::Connection conn = zarn::testing::migrated_database(path);
  conn.execute("INSERT INTO symbols (symbol, description) VALUES (?1, ?2)",
               {symbol, symbol + " Fund"});
  conn.execute(
      "INSERT INTO holdings (symbol, account_name, quantity, current_value) "
      "VALUES (?1, 'Brokerage', 2, 50)",
      {symbol});
}

// The test host started on an ephemeral port over a fresh profile.
class TestHost {
 public:
  // Seeded: a user database holding USER1; Fresh: none, as on a first start.
  enum class UserDb { Seeded, Fresh };

  // The demo database holds DEMO1 unless `demo_db` names one to ship instead;
  // `data_folder` is the data directory's own name inside the temporary profile.
  // `market_url`: the chart service the host asks (empty: the built-in one,
  // which a test must never reach). The host runs in the temporary profile, so
  // a relative path a call names stays inside it.
  explicit TestHost(UserDb user_db = UserDb::Seeded, const std::filesystem::path& demo_db = {},
                    const std::string& data_folder = "data", const std::string& market_url = "")
      : data_dir_(data_ / data_folder) {
    const std::filesystem::path shipped = resources_ / "resources" / "demo.db";
    if (demo_db.empty()) {
      make_database(shipped, "DEMO1");
    } else {
      std::filesystem::create_directories(shipped.parent_path());
      std::filesystem::copy_file(demo_db, shipped);
    }
    if (user_db == UserDb::Seeded) make_database(data_dir_ / "portfolio.db", "USER1");
    std::vector<std::string> args = {"--data-dir",     data_dir_.string(),
                                     "--resource-dir", resources_.path().string(),
                                     "--port",         "0"};
    if (!market_url.empty()) args.insert(args.end(), {"--market-url", market_url});
    host_.emplace(ZARN_TEST_HOST_EXE, std::move(args), data_.path());
  }
  const std::filesystem::path& data_dir() const { return data_dir_; }
  // Sends `signal` and returns the host's exit status as waitpid gives it.
  int end_with(int signal) { return host_->end_with(signal); }

  struct Reply {
    int status;
    std::string body;
  };
  Reply post(const std::string& path, const std::string& body,
             const char* content_type = "application/json") {
    httplib::Client client("127.0.0.1", host_->port());
    // A read the host stops at its deadline answers only then.
    client.set_read_timeout(std::chrono::seconds(60));
    const auto res = client.Post(path, body, content_type);
    if (!res) return {0, ""};
    return {res->status, res->body};
  }
  Reply ipc(const std::string& command, const std::string& body = "{}") {
    return post("/ipc/" + command, body);
  }
  Reply get(const std::string& path) {
    httplib::Client client("127.0.0.1", host_->port());
    const auto res = client.Get(path);
    return res ? Reply{res->status, res->body} : Reply{0, ""};
  }

 private:
  zarn::testing::TempDir data_;
  std::filesystem::path data_dir_;
  zarn::testing::TempDir resources_;
  std::optional<zarn::testing::TestHostProcess> host_;
};
