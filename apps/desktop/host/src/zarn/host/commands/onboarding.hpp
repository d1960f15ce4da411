#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "zarn/core/sqlite/connection.hpp"
#include "zarn/host/fwd.hpp"
#include "zarn/host/json/fields.hpp"

namespace zarn::host::commands {

// The onboarding progress as stored in app_state (absent keys as defaults).
struct OnboardingState {
  std::string state = "no_data";  // "no_data", "has_data" or "onboarded"
  bool step_export_done = false;
  bool step_import_done = false;
  bool step_structure_done = false;
  std::optional<std::string> last_import_at;
  std::optional<std::string> completed_at;
};

// Operations on the borrowed user connection; failures are AppError.
OnboardingState read_onboarding_state(db::Connection& conn);
// Re-derives the state from the holdings and the sleeve structure; seeds the
// default sleeves and categories into empty tables once holdings exist.
void reconcile_onboarding(db::Connection& conn);
void seed_default_sleeves(db::Connection& conn);
void seed_default_categories(db::Connection& conn);
std::int64_t count_sleeves(db::Connection& conn);
std::int64_t count_sleeved_symbols(db::Connection& conn);
// The onboarding part of a successful positions import, at time `now`.
void mark_import_done(db::Connection& conn, std::chrono::system_clock::time_point now);
void complete_onboarding_on(db::Connection& conn, std::chrono::system_clock::time_point now);

// Command bodies; all of them work on the user database.
OnboardingState get_onboarding_state(ConnectionManager& mgr);
void reconcile_onboarding_state(ConnectionManager& mgr);
void complete_onboarding(ConnectionManager& mgr, std::chrono::system_clock::time_point now);
void mark_export_done(ConnectionManager& mgr);

constexpr auto fields(json::Of<OnboardingState>) {
  using O = OnboardingState;
  return std::tuple{
      json::field("state", &O::state),
      json::field("step_export_done", &O::step_export_done),
      json::field("step_import_done", &O::step_import_done),
      json::field("step_structure_done", &O::step_structure_done),
      json::field("last_import_at", &O::last_import_at),
      json::field("completed_at", &O::completed_at),
  };
}

void register_onboarding_commands(dispatch::CommandTable& table);

}  // namespace zarn::host::commands
