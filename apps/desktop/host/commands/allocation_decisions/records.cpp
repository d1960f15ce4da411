/*
 * Turns the wire form of an allocation decision into records and back. Input is read field by
 * field through the dispatch reader, a decision together with its legs; a decision goes out as a
 * JSON object under the same field names, with its legs nested inside. The two directions are not
 * mirror images: the output carries ids, a status, times and order details that the input has no
 * place for.
 */
#include "commands/allocation_decisions/records.hpp"

#include "json/serialize.hpp"

namespace zarn::host::commands {

using json::Json;

ConfirmLegInput ConfirmLegInput::from_json(const dispatch::Json&, dispatch::Reader& r) {
  ConfirmLegInput leg;
  leg.transaction_id = r.i64("transaction_id");
  leg.role = r.text("role");
  leg.amount_attributed = r.number("amount_attributed");
  return leg;
}

ConfirmDecisionInput ConfirmDecisionInput::from_json(const dispatch::Json&, dispatch::Reader& r) {
  ConfirmDecisionInput in;
  in.account_id = r.text("account_id");
  in.name = r.opt_text("name");
  in.notes = r.opt_text("notes");
  in.idle_start = r.opt_text("idle_start");
  in.idle_end = r.opt_text("idle_end");
  in.confidence_score = r.opt_number("confidence_score");
  in.confidence_factors_json = r.opt_text("confidence_factors_json");
  in.legs = r.record_list<ConfirmLegInput>("legs");
  // Input that names no destination type counts as "security", so the rest of the program gets a
  // plain text here and not an optional one.
  in.destination_type = r.text_or("destination_type", "security");
  return in;
}

Json to_json(const DecisionLeg& leg) {
  Json out = Json::object();
  out["id"] = leg.id;
  out["transaction_id"] = leg.transaction_id;
  out["role"] = leg.role;
  out["amount_attributed"] = json::number(leg.amount_attributed);
  out["order_date"] = leg.order_date;
  out["symbol"] = leg.symbol;
  out["action_type"] = leg.action_type;
  out["quantity"] = json::number(leg.quantity);
  out["price"] = json::number(leg.price);
  out["amount"] = json::number(leg.amount);
  return out;
}

Json to_json(const AllocationDecision& d) {
  Json out = Json::object();
  out["id"] = d.id;
  out["account_id"] = d.account_id;
  out["name"] = json::opt(d.name);
  out["notes"] = json::opt(d.notes);
  out["status"] = d.status;
  out["destination_type"] = d.destination_type;
  out["idle_start"] = json::opt(d.idle_start);
  out["idle_end"] = json::opt(d.idle_end);
  out["confidence_score"] = json::opt(d.confidence_score);
  out["confidence_factors_json"] = json::opt(d.confidence_factors_json);
  out["created_at"] = json::opt(d.created_at);
  out["confirmed_at"] = json::opt(d.confirmed_at);
  out["updated_at"] = json::opt(d.updated_at);
  // to_json is overloaded, so its bare name would not say which version is meant; the lambda picks
  // the one for a leg.
  out["legs"] = json::array(d.legs, [](const DecisionLeg& leg) { return to_json(leg); });
  return out;
}

}  // namespace zarn::host::commands
