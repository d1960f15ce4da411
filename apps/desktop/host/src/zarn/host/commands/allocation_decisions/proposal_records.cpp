/*
 * Turns the amounts and idle days of a proposal into confidence factors between 0 and 1, their
 * average as the score, and a short text explaining it. Each kind of proposal has its own scoring
 * function, built on shared helpers that clamp, compare amounts and round to whole percentages.
 * The functions keep no state, and the text is formatted straight into the inline buffer of the
 * returned Rationale.
 */
#include "zarn/host/commands/allocation_decisions/proposal_records.hpp"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "zarn/core/text/dates.hpp"
#include "zarn/host/dispatch/args.hpp"
#include "zarn/host/json/writer.hpp"

namespace zarn::host::commands {

namespace {

// NaN becomes 0: its comparison is false, so std::max keeps its first argument. Swapping the
// arguments would let NaN through.
double clamp01(double x) {
  return std::min(1.0, std::max(0.0, x));
}

// Too much counts like too little: for proceeds of 1000, both 900 and 1100 give 0.9.
double amount_match(double proceeds, double matched) {
  return proceeds > 0 ? clamp01(1 - std::abs(proceeds - matched) / proceeds) : 0;
}

template <typename Format, typename... Args>
Rationale rationale(const Format& format, const Args&... args) {
  // format_to checks no bounds on a bare pointer, so a longer text must still fit
  // Rationale::kCapacity.
  return Rationale([&](char* p) { return fmt::format_to(p, format, args...); });
}

}  // namespace

std::int64_t days_between(std::string_view from, std::string_view to) {
  const auto a = text::parse_date(from);
  const auto b = text::parse_date(to);
  if (!a || !b) return kUnparsedDays;
  return text::days_between(*a, *b);
}

std::int64_t saturating_round(double v) {
  if (std::isnan(v)) return 0;
  const double r = std::round(v);
  // 2^63 is the first double beyond the range; -2^63 itself is in range.
  if (r >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  // Converting a double outside the integer's range is undefined, so both bounds are tested before
  // the cast; infinities saturate here as well.
  if (r < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

std::int64_t percentage(double ratio) {
  return saturating_round(ratio * 100);
}

// For proceeds of 1000, 900 redeployed and 3 idle days, the factors are 0.9, 0.9, 1 and 1, and the
// score is 0.95.
Scoring score_redeployment(double proceeds, double redeployed, std::int64_t idle_days) {
  const auto d = static_cast<double>(idle_days);
  ConfidenceFactors f;
  f.timing = clamp01(d / -30 + 1);
  f.amount_match = amount_match(proceeds, redeployed);
  // A short idle spell costs nothing; from 22 days on it falls to 0 at 51.
  f.idle_duration = idle_days < 22 ? 1 : clamp01((d - 21) / -30 + 1);
  f.cleanliness = 1;
  const double score = (f.timing + f.amount_match + f.idle_duration + f.cleanliness) * 0.25;
  const std::int64_t pct = proceeds > 0 ? percentage(redeployed / proceeds) : 0;

  if (std::min({f.timing, f.amount_match, f.idle_duration}) >= 0.85) {
    return {f, score,
            rationale(FMT_COMPILE("Proceeds {}% redeployed within {} days"), pct, idle_days)};
  }
  if (f.idle_duration < f.timing && f.idle_duration < f.amount_match) {
    return {f, score,
            rationale(FMT_COMPILE("Idle period of {} days; {}% of proceeds redeployed"), idle_days,
                      pct)};
  }
  if (f.amount_match < f.timing) {
    return {
        f, score,
        rationale(FMT_COMPILE("Only {}% of proceeds redeployed within {} days"), pct, idle_days)};
  }
  // A tie between timing and amount also ends here.
  return {f, score,
          rationale(FMT_COMPILE("Redeployed in {} days; {}% of proceeds covered"), idle_days, pct)};
}

// Timing reaches 0 at 3 days. Two factors are fixed at 1, so the score never drops below 0.5.
Scoring score_back_funding(double proceeds, double attributed, std::int64_t idle_days,
                           std::size_t buys) {
  ConfidenceFactors f;
  f.timing = clamp01(static_cast<double>(idle_days) / -3 + 1);
  f.amount_match = amount_match(proceeds, attributed);
  f.idle_duration = 1;
  f.cleanliness = 1;
  const double score = (f.timing + f.amount_match + 1 + 1) * 0.25;
  return {f, score,
          rationale(FMT_COMPILE("Back-funded \u00b7 {} buy{} in {} day{} \u00b7 {}% of proceeds"),
                    buys, buys == 1 ? "" : "s", idle_days, idle_days == 1 ? "" : "s",
                    percentage(attributed / proceeds))};
}

Scoring score_trim_to_cash(double ratio) {
  return {{1, 1, 1, 1},
          1,
          rationale(FMT_COMPILE("Trim to cash \u00b7 {}% of proceeds held in cash/MM"),
                    percentage(ratio))};
}

std::size_t text_size_estimate(std::span<const AllocationProposal> proposals) {
  // A proposal's own fields take some 460 bytes and a leg at most some 175.
  std::size_t bytes = 2;
  // One proposal with 3 legs gives 2 + 470 + 525 = 997 bytes.
  for (const AllocationProposal& p : proposals) bytes += 470 + 175 * p.legs.size();
  return bytes;
}

}  // namespace zarn::host::commands
