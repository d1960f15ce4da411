// Answers and inputs of the allocation-decision commands, as the back end
// declares them, and what the decision screens make of them.
import type { CommandFailure } from './errors';
import type { CounterfactualResult } from './hostRecords';

export type {
  AccountAlias,
  AccountIdSummary,
  AllocationDecision,
  AllocationProposal,
  ConfidenceFactors,
  ConfirmDecisionInput,
  ConfirmLegInput,
  CounterfactualResult,
  CounterfactualSourceRow,
  DecisionLeg,
  FetchedPrice,
  PriceRefreshResult,
  ProposalLeg,
} from './hostRecords';

/** A valuation, or what is left of one when its load failed. */
export type Valuation = Partial<CounterfactualResult> & { failure?: CommandFailure };
export type Valuations = Record<number, Valuation>;
