/*
 * Holds the data shapes of allocation decisions: what a request sends to confirm one, and what the
 * front-end receives for a stored one. Each struct has a constexpr `fields` overload that pairs
 * its JSON keys with pointers to the members, so the shape can be described without an object. A
 * member added to a struct needs an entry there as well as in the code that reads or writes it.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zarn/host/fwd.hpp"
#include "zarn/host/json/fields.hpp"

namespace zarn::host::commands {

// One leg of a stored decision, joined with its trade.
struct DecisionLeg {
  std::int64_t id = 0;
  std::int64_t transaction_id = 0;
  std::string role;
  // The share of the trade sent with the confirm request, kept apart from `amount`, which a
  // request does not carry.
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

// Names the trade by its id alone; date, symbol and price are not part of the request and appear
// in DecisionLeg.
struct ConfirmLegInput {
  std::int64_t transaction_id = 0;
  std::string role;
  double amount_attributed = 0;
};

// The unnamed argument only selects the overload by type. The result is a tuple because the
// entries point to members of different types.
constexpr auto fields(json::Of<ConfirmLegInput>) {
  using L = ConfirmLegInput;
  return std::tuple{
      json::field("transaction_id", &L::transaction_id),
      json::field("role", &L::role),
      json::field("amount_attributed", &L::amount_attributed),
  };
}

// The request to store one decision. Values are stored as sent: what the
// tables refuse surfaces as the database's constraint message.
struct ConfirmDecisionInput {
  std::string account_id;
  std::optional<std::string> name;
  std::optional<std::string> notes;
  std::optional<std::string> idle_start;
  std::optional<std::string> idle_end;
  // Empty means no score, which stays distinct from a score of 0.
  std::optional<double> confidence_score;
  std::optional<std::string> confidence_factors_json;
  std::vector<ConfirmLegInput> legs;
  std::string destination_type = "security";
};

// The idle dates are marked with json::date although their members are plain optional text.
// `destination_type` is marked as defaulted because its member is not optional and starts as
// "security".
constexpr auto fields(json::Of<ConfirmDecisionInput>) {
  using D = ConfirmDecisionInput;
  return std::tuple{
      json::field("account_id", &D::account_id),
      json::field("name", &D::name),
      json::field("notes", &D::notes),
      json::date("idle_start", &D::idle_start),
      json::date("idle_end", &D::idle_end),
      json::field("confidence_score", &D::confidence_score),
      json::field("confidence_factors_json", &D::confidence_factors_json),
      json::field("legs", &D::legs),
      json::defaulted("destination_type", &D::destination_type),
  };
}

constexpr auto fields(json::Of<DecisionLeg>) {
  using D = DecisionLeg;
  return std::tuple{
      json::field("id", &D::id),
      json::field("transaction_id", &D::transaction_id),
      json::field("role", &D::role),
      json::field("amount_attributed", &D::amount_attributed),
      json::field("order_date", &D::order_date),
      json::field("symbol", &D::symbol),
      json::field("action_type", &D::action_type),
      json::field("quantity", &D::quantity),
      json::field("price", &D::price),
      json::field("amount", &D::amount),
  };
}

// Here the idle dates use json::field, unlike in the request. The entries follow the order in
// which `write` emits the keys.
constexpr auto fields(json::Of<AllocationDecision>) {
  using A = AllocationDecision;
  return std::tuple{
      json::field("id", &A::id),
      json::field("account_id", &A::account_id),
      json::field("name", &A::name),
      json::field("notes", &A::notes),
      json::field("status", &A::status),
      json::field("destination_type", &A::destination_type),
      json::field("idle_start", &A::idle_start),
      json::field("idle_end", &A::idle_end),
      json::field("confidence_score", &A::confidence_score),
      json::field("confidence_factors_json", &A::confidence_factors_json),
      json::field("created_at", &A::created_at),
      json::field("confirmed_at", &A::confirmed_at),
      json::field("updated_at", &A::updated_at),
      json::field("legs", &A::legs),
  };
}

}  // namespace zarn::host::commands
