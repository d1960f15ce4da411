#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zarn/core/snapshot/snapshot.hpp"
#include "zarn/host/db/data_source.hpp"
#include "zarn/host/fwd.hpp"
#include "zarn/host/json/fields.hpp"

namespace zarn::host::commands {

// Symbols the user counts as cash-like reserves, by symbol (byte order). The
// typed symbol is trimmed and upper-cased; the returned list shows the change.
std::vector<std::string> list_cashlike_inclusions(ConnectionManager& mgr,
                                                  std::optional<DataSource> source);
// A symbol not in `symbols` is refused in words (AppError::Message), nothing marked.
std::vector<std::string> add_cashlike_inclusion(ConnectionManager& mgr, std::string_view symbol,
                                                std::optional<DataSource> source);
std::vector<std::string> remove_cashlike_inclusion(ConnectionManager& mgr, std::string_view symbol,
                                                   std::optional<DataSource> source);

// The listed holdings that count as cash-like now, each with why: the
// screens show these and total today's ballast with them, as the snapshots
// are split.
std::vector<CashLikeHolding> list_cashlike_holdings(ConnectionManager& mgr,
                                                    std::optional<DataSource> source);

void register_cashlike_inclusions_commands(dispatch::CommandTable& table);

}  // namespace zarn::host::commands

namespace zarn {

// In the record's namespace, where the lookup of its fields finds them.
constexpr auto fields(host::json::Of<CashLikeHolding>) {
  using C = CashLikeHolding;
  return std::tuple{
      host::json::field("symbol", &C::symbol),
      host::json::field("keyword_match", &C::keyword_match),
      host::json::field("user_included", &C::user_included),
  };
}

}  // namespace zarn
