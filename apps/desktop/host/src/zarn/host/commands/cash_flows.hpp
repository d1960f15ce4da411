#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zarn/core/text/dates.hpp"
#include "zarn/host/db/data_source.hpp"
#include "zarn/host/fwd.hpp"
#include "zarn/host/json/fields.hpp"

namespace zarn::host::commands {

// One row of cash_flows; a positive amount is money put in.
struct CashFlow {
  std::int64_t id = 0;
  std::string effective_date;
  double amount = 0;
  std::string flow_type;
  std::string status;
  bool included_in_performance = false;
  std::optional<std::string> description;
  std::optional<std::string> account_id;
  std::string source;
};

// The counted flows dated after one snapshot of a range and up to the next,
// summed, withdrawals negative whatever their stored sign.
struct FlowPeriod {
  std::string end_date;  // the later snapshot's date
  double net_flow = 0;
};

struct ModifiedDietzResult {
  std::string start_date;
  std::string end_date;
  double beginning_value = 0;
  double ending_value = 0;
  double simple_return_pct = 0;
  double simple_change_dollar = 0;
  double dietz_return_pct = 0;
  double gain_ex_flows = 0;
  double net_external_flows = 0;
  std::uint64_t num_flows = 0;   // flows that entered the calculation
  std::uint64_t flow_count = 0;  // every flow of the range, counted or not
  // Oldest first, only the periods that have a counted flow.
  std::vector<FlowPeriod> flow_periods;
};

// Newest first; both bounds inclusive, compared as text.
std::vector<CashFlow> list_cash_flows(ConnectionManager& mgr,
                                      const std::optional<std::string>& start_date,
                                      const std::optional<std::string>& end_date,
                                      std::optional<DataSource> source);

// The text a manual flow's fingerprint is taken over: the same date, type,
// amount to the cent and description make the same flow.
std::string manual_flow_fingerprint_text(std::string_view effective_date,
                                         std::string_view flow_type, double amount,
                                         const std::optional<std::string>& description);

// Stores a posted manual flow counted in the return and reads it back. A flow
// that is already stored fails with the database's unique-constraint text.
CashFlow add_manual_cash_flow(ConnectionManager& mgr, std::string_view effective_date,
                              double amount, std::string_view flow_type,
                              const std::optional<std::string>& description,
                              std::optional<DataSource> source);

// Neither fails for an id that does not exist.
void toggle_cash_flow_performance(ConnectionManager& mgr, std::int64_t id, bool included,
                                  std::optional<DataSource> source);
void delete_cash_flow(ConnectionManager& mgr, std::int64_t id, std::optional<DataSource> source);

// The flow-adjusted return between the oldest and the newest snapshot of the
// last `days` days (all snapshots when absent); `today` is the UTC date.
ModifiedDietzResult get_modified_dietz(ConnectionManager& mgr, std::optional<std::int32_t> days,
                                       std::optional<DataSource> source, text::Date today);

// The range's flows (as get_modified_dietz takes it), newest first, from
// row `offset` on, at most `limit`; none where the range has no two snapshots.
std::vector<CashFlow> get_modified_dietz_flows(ConnectionManager& mgr,
                                               std::optional<std::int32_t> days,
                                               std::int64_t offset, std::int64_t limit,
                                               std::optional<DataSource> source, text::Date today);

constexpr auto fields(json::Of<CashFlow>) {
  using C = CashFlow;
  return std::tuple{
      json::field("id", &C::id),
      json::field("effective_date", &C::effective_date),
      json::field("amount", &C::amount),
      json::field("flow_type", &C::flow_type),
      json::field("status", &C::status),
      json::field("included_in_performance", &C::included_in_performance),
      json::field("description", &C::description),
      json::field("account_id", &C::account_id),
      json::field("source", &C::source),
  };
}

constexpr auto fields(json::Of<FlowPeriod>) {
  using P = FlowPeriod;
  return std::tuple{
      json::field("end_date", &P::end_date),
      json::field("net_flow", &P::net_flow),
  };
}

constexpr auto fields(json::Of<ModifiedDietzResult>) {
  using M = ModifiedDietzResult;
  return std::tuple{
      json::field("start_date", &M::start_date),
      json::field("end_date", &M::end_date),
      json::field("beginning_value", &M::beginning_value),
      json::field("ending_value", &M::ending_value),
      json::field("simple_return_pct", &M::simple_return_pct),
      json::field("simple_change_dollar", &M::simple_change_dollar),
      json::field("dietz_return_pct", &M::dietz_return_pct),
      json::field("gain_ex_flows", &M::gain_ex_flows),
      json::field("net_external_flows", &M::net_external_flows),
      json::field("num_flows", &M::num_flows),
      json::field("flow_count", &M::flow_count),
      json::field("flow_periods", &M::flow_periods),
  };
}

void register_cash_flows_commands(dispatch::CommandTable& table);

}  // namespace zarn::host::commands
