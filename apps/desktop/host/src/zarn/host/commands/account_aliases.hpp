#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zarn/host/db/data_source.hpp"
#include "zarn/host/fwd.hpp"
#include "zarn/host/json/fields.hpp"

namespace zarn::host::commands {

struct SetAccountAliasInput {
  std::string account_id;
  std::string display_name;
};

constexpr auto fields(json::Of<SetAccountAliasInput>) {
  using S = SetAccountAliasInput;
  return std::tuple{
      json::field("account_id", &S::account_id),
      json::field("display_name", &S::display_name),
  };
}

struct AccountAlias {
  std::string account_id;
  std::string display_name;
  std::optional<std::string> created_at;
  std::optional<std::string> updated_at;
};

// An account number found in the transactions, with what it traded most.
struct AccountIdSummary {
  std::string account_id;
  std::int64_t txn_count = 0;
  std::optional<std::string> most_recent_date{};
  std::vector<std::string> top_symbols{};  // at most five, most traded first
};

// Both texts trimmed; an empty account id fails with "account_id required" on
// either database, an empty display name deletes the account's alias.
void set_account_alias(ConnectionManager& mgr, const SetAccountAliasInput& input,
                       std::optional<DataSource> source);
// The id is matched exactly as given.
void delete_account_alias(ConnectionManager& mgr, std::string_view account_id,
                          std::optional<DataSource> source);
// By display name (byte order).
std::vector<AccountAlias> list_account_aliases(ConnectionManager& mgr,
                                               std::optional<DataSource> source);
// Account ids of four or more characters (not "History"), latest trade first.
std::vector<AccountIdSummary> list_account_id_summary(ConnectionManager& mgr,
                                                      std::optional<DataSource> source);

constexpr auto fields(json::Of<AccountAlias>) {
  using A = AccountAlias;
  return std::tuple{
      json::field("account_id", &A::account_id),
      json::field("display_name", &A::display_name),
      json::field("created_at", &A::created_at),
      json::field("updated_at", &A::updated_at),
  };
}

constexpr auto fields(json::Of<AccountIdSummary>) {
  using A = AccountIdSummary;
  return std::tuple{
      json::field("account_id", &A::account_id),
      json::field("txn_count", &A::txn_count),
      json::field("most_recent_date", &A::most_recent_date),
      json::field("top_symbols", &A::top_symbols),
  };
}

void register_account_aliases_commands(dispatch::CommandTable& table);

}  // namespace zarn::host::commands
