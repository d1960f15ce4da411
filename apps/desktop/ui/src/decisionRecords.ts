// Answers and inputs of the allocation-decision commands, as the back end writes them.

export interface DecisionLeg {
  id: number;
  transaction_id: number;
  role: string;
  amount_attributed: number | null;
  order_date: string;
  symbol: string;
  action_type: string;
  quantity: number | null;
  price: number | null;
  amount: number | null;
}

export interface AllocationDecision {
  id: number;
  account_id: string;
  name: string | null;
  notes: string | null;
  status: string;
  destination_type: string;
  idle_start: string | null;
  idle_end: string | null;
  confidence_score: number | null;
  confidence_factors_json: string | null;
  created_at: string | null;
  confirmed_at: string | null;
  updated_at: string | null;
  legs: DecisionLeg[];
}

export interface ConfidenceFactors {
  timing: number;
  amount_match: number;
  idle_duration: number;
  cleanliness: number;
}

export interface ProposalLeg {
  transaction_id: number;
  order_date: string;
  symbol: string;
  action_type: string;
  quantity: number;
  price: number;
  amount: number;
  amount_attributed: number | null;
}

export interface AllocationProposal {
  account_id: string;
  source_symbols: string[];
  destination_symbols: string[];
  destination_type: string | null;
  idle_start: string | null;
  idle_end: string | null;
  idle_days: number;
  total_proceeds: number | null;
  total_redeployed: number | null;
  leftover_cash: number | null;
  confidence_score: number;
  confidence_factors: ConfidenceFactors;
  rationale: string;
  legs: ProposalLeg[];
}

export interface ConfirmLegInput {
  transaction_id: number;
  role: 'source' | 'destination';
  amount_attributed: number;
}

export interface ConfirmDecisionInput {
  account_id: string;
  name: string;
  notes: string | null;
  idle_start: string | null;
  idle_end: string | null;
  confidence_score: number;
  confidence_factors_json: string;
  destination_type: string;
  legs: ConfirmLegInput[];
}

export interface CounterfactualSourceRow {
  symbol: string;
  attributed_shares: number;
  attributed_capital: number;
  current_price: number | null;
  price_needed: boolean;
  counterfactual_value: number | null;
}

export interface CounterfactualResult {
  decision_id: number;
  destination_type: string;
  sources: CounterfactualSourceRow[];
  actual_value: number | null;
  decision_delta: number | null;
  decision_delta_percent: number | null;
  price_needed_symbols: string[];
  days_open: number | null;
}

/** A valuation, or what is left of one when its load failed. */
export type Valuation = Partial<CounterfactualResult> & { error?: string };
export type Valuations = Record<number, Valuation>;

export interface PriceRefreshResult {
  symbols_attempted: string[];
  symbols_succeeded: string[];
  symbols_failed: [string, string][];
  completed_at: string;
}

export interface FetchedPrice {
  symbol: string;
  as_of_date: string;
  price: number;
}

export interface AccountAlias {
  account_id: string;
  display_name: string;
  created_at: string | null;
  updated_at: string | null;
}

export interface AccountIdSummary {
  account_id: string;
  txn_count: number;
  most_recent_date: string | null;
  top_symbols: string[];
}
