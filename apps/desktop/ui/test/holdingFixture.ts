import type { PortfolioAccountRow, PortfolioSymbolRow } from '../src/records';

/** A holdings-list row for tests: zeros and empty texts unless given. */
export function holdingRow(patch: Partial<PortfolioSymbolRow> & { symbol: string }): PortfolioSymbolRow {
  return {
    description: '',
    category: '',
    totalValue: 0,
    totalQuantity: 0,
    totalCostBasis: 0,
    totalGainLoss: 0,
    gainLossPercent: 0,
    numAccounts: 1,
    current_price: null,
    trailing_pe: null,
    number_of_shares: null,
    yield_30_day_sec: null,
    yield_12_month_trailing: null,
    estimatedAnnualIncome_high: 0,
    estimatedAnnualIncome_low: 0,
    rows: [],
    pending: false,
    cash: false,
    ...patch,
  };
}

export function accountRow(account: string, currentValue: number, gainLoss = '--'): PortfolioAccountRow {
  return {
    account,
    description: '',
    currentValue,
    quantity: '',
    lastPrice: '--',
    gainLoss,
    gainLossPercent: '--',
    costBasis: '--',
    purchasePrice: '--',
  };
}
