/*
 * Converts allocation decisions between their JSON form and the structs. The `from_json` functions
 * fill a confirm request member by member from a dispatch::Reader, with the entries of the
 * decision's `legs` list read as ConfirmLegInput records. The `write` overloads go the other way
 * for stored decisions, whose legs are nested under one key.
 */
#include "zarn/host/commands/allocation_decisions/records.hpp"

#include "zarn/host/dispatch/args.hpp"
#include "zarn/host/json/writer.hpp"

namespace zarn::host::commands {

ConfirmLegInput ConfirmLegInput::from_json(const dispatch::Json&, dispatch::Reader& r) {
  ConfirmLegInput leg;
  leg.transaction_id = r.i64("transaction_id");
  leg.role = r.text("role");
  leg.amount_attributed = r.number("amount_attributed");
  return leg;
}

// Members that may be absent go through the `opt_` readers into optionals; the JSON value itself
// stays unnamed because all reading goes through `r`.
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
  // The fallback repeats the member's initializer in the struct and must change with it: a request
  // without this key yields "security".
  in.destination_type = r.text_or("destination_type", "security");
  return in;
}

void write(json::Writer& w, const DecisionLeg& leg) {
  json::Object out(w);
  out.field("id", leg.id);
  out.field("transaction_id", leg.transaction_id);
  out.field("role", leg.role);
  out.field("amount_attributed", leg.amount_attributed);
  out.field("order_date", leg.order_date);
  out.field("symbol", leg.symbol);
  out.field("action_type", leg.action_type);
  // Passed on with its stored sign, so a sale of 10 shares goes out as -10.
  out.field("quantity", leg.quantity);
  out.field("price", leg.price);
  out.field("amount", leg.amount);
}

void write(json::Writer& w, const AllocationDecision& d) {
  json::Object out(w);
  out.field("id", d.id);
  out.field("account_id", d.account_id);
  out.field("name", d.name);
  out.field("notes", d.notes);
  out.field("status", d.status);
  out.field("destination_type", d.destination_type);
  out.field("idle_start", d.idle_start);
  out.field("idle_end", d.idle_end);
  out.field("confidence_score", d.confidence_score);
  out.field("confidence_factors_json", d.confidence_factors_json);
  out.field("created_at", d.created_at);
  out.field("confirmed_at", d.confirmed_at);
  out.field("updated_at", d.updated_at);
  out.field("legs", d.legs);
}

}  // namespace zarn::host::commands
