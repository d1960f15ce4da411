import { formatDollarsCents, machineText } from '../../format';
import { newestFirst, quantityText, transactionCountText } from './priceHistory';
import { PriceHistoryChart } from './PriceHistoryChart';
import type { HoldingDetails } from './useHoldingDetails';
import './holding.css';

interface Props {
  symbol: string;
  details: HoldingDetails;
}


export function HoldingDetail({ symbol, details }: Props) {
  const points = details.priceHistoryCache[symbol];
  const markers = details.markerTransactionsCache[symbol] ?? [];
  const rows = details.transactionHistoryCache[symbol];
  const unfolded = details.openTransactionHistory === symbol;
  const txLoading = !!details.transactionsLoading[symbol];
  const showPanel = (points !== undefined && points.length > 0) || details.priceHistoryLoading;
  return (
    <div className="holding-detail">
      {showPanel && (
        <div className="price-history-panel">
          <h4>Price History - {symbol}</h4>
          {details.priceHistoryLoading || !points ? (
            <div className="holding-detail-note">Loading price history...</div>
          ) : (
            <PriceHistoryChart symbol={symbol} points={points} markers={markers} />
          )}
        </div>
      )}
      <div className="transaction-history">
        <div
          className="transaction-history__header"
          role="button"
          tabIndex={0}
          aria-expanded={unfolded}
          onClick={() => details.toggleTransactionHistory(symbol)}
          onKeyDown={(e) => e.key === 'Enter' && details.toggleTransactionHistory(symbol)}
        >
          <span>
            {unfolded ? '▼' : '▶'} Transaction History
          </span>
          <span className="transaction-history__count">
            {txLoading ? 'Loading...' : rows !== undefined ? transactionCountText(rows.length) : ''}
          </span>
        </div>
        {unfolded &&
          (!rows || rows.length === 0 ? (
            <div className="holding-detail-note">No transactions found in the last 365 days</div>
          ) : (
            <>
              <p className="holding-detail-note">
                Broker is system of record. Only transactions imported from Settings via CSV appear here and on chart.
              </p>
              <table className="zarn-table transactions">
                <thead>
                  <tr>
                    <th>Order Date</th>
                    <th>Settlement</th>
                    <th>Action</th>
                    <th className="numeric">Quantity</th>
                    <th className="numeric">Price</th>
                    <th className="numeric">Amount</th>
                  </tr>
                </thead>
                <tbody>
                  {newestFirst(rows).map((r, i) => (
                    <tr key={`${r.order_date}-${machineText(i)}`}>
                      <td>{r.order_date}</td>
                      <td>{r.settlement_date}</td>
                      <td className={r.action_type === 'BUY' ? 'gain-positive' : 'gain-negative'}>{r.action_type}</td>
                      <td className="numeric">{quantityText(r.quantity)}</td>
                      <td className="numeric">{formatDollarsCents(r.price ?? 0)}</td>
                      <td className="numeric">{formatDollarsCents(Math.abs(r.amount ?? 0))}</td>
                    </tr>
                  ))}
                </tbody>
              </table>
            </>
          ))}
      </div>
      {points !== undefined && points.length === 0 && (
        <div className="holding-detail-note holding-detail-note--box">No price history available for {symbol}</div>
      )}
    </div>
  );
}
