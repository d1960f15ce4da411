#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zarn/host/fwd.hpp"

namespace zarn::host::commands {

// One leg of a stored decision, joined with its trade.
struct DecisionLeg {
  std::int64_t id = 0;
  std::int64_t transaction_id = 0;
  std::string role;
  double amount_attributed = 0;
  std::string order_date;
  std::string symbol;
  std::string action_type;
  double quantity = 0;  // negative for sells, as stored
  double price = 0;
  double amount = 0;
};

// One stored decision as the front-end receives it.
struct AllocationDecision {
  std::int64_t id = 0;
  std::string account_id;
  std::optional<std::string> name;
  std::optional<std::string> notes;
  std::string status;
  std::string destination_type;
  std::optional<std::string> idle_start;
  std::optional<std::string> idle_end;
  std::optional<double> confidence_score;
  std::optional<std::string> confidence_factors_json;  // opaque, never parsed
  std::optional<std::string> created_at;
  std::optional<std::string> confirmed_at;
  std::optional<std::string> updated_at;
  std::vector<DecisionLeg> legs;
};

struct ConfirmLegInput {
  static constexpr std::string_view json_name = "ConfirmLegInput";
  static constexpr std::size_t json_fields = 3;

  std::int64_t transaction_id = 0;
  std::string role;
  double amount_attributed = 0;

  static ConfirmLegInput from_json(const dispatch::Json& value, dispatch::Reader& r);
};

// The request to store one decision. Values are stored as sent: what the
// tables refuse surfaces as the database's constraint message.
struct ConfirmDecisionInput {
  static constexpr std::string_view json_name = "ConfirmDecisionInput";
  static constexpr std::size_t json_fields = 9;

  std::string account_id;
  std::optional<std::string> name;
  std::optional<std::string> notes;
  std::optional<std::string> idle_start;
  std::optional<std::string> idle_end;
  std::optional<double> confidence_score;
  std::optional<std::string> confidence_factors_json;
  std::vector<ConfirmLegInput> legs;
  std::string destination_type = "security";

  static ConfirmDecisionInput from_json(const dispatch::Json& value, dispatch::Reader& r);
};

void write(json::Writer& w, const DecisionLeg& leg);
void write(json::Writer& w, const AllocationDecision& decision);

}  // namespace zarn::host::commands
