import { useCallback, useEffect, useRef, useState } from 'react';
import type { HostRead, HostWrite } from '../../app/hostHooks';
import { CommandFailure } from '../../errors';
import type { Valuation } from '../../decisionRecords';
import type { DataSource } from '../../records';
import { readStored, writeStored } from '../../storage';
import { isPriceRefreshDue, noPriceNews, parseStoredTime, priceRefreshNews, pricesUpdatedAtKey, type PriceRefreshNews } from './ledger';
import type { DecisionReads } from './useDecisionReads';
import { machineText } from '../../format';

// The prices the valuations stand on: refreshed on the first visit of a local
// day or when asked, and one symbol's price fetched from its decision's card.
export function usePriceRefresh(dataSource: DataSource, shown: boolean, read: HostRead, write: HostWrite, reads: DecisionReads) {
  const { loadDecisions, stillShown, setValuations } = reads;
  const [priceRefreshBusy, setPriceRefreshBusy] = useState(false);
  // What the last refresh has to tell, shown beside Refresh now.
  const [priceNews, setPriceNews] = useState<PriceRefreshNews>(noPriceNews);
  const [fetchingSymbols, setFetchingSymbols] = useState<Record<string, boolean>>({});
  // When this page last refreshed, which makes the refresh due: not what the
  // ledger's line shows, which is the back end's newest fetch.
  const [storedAt] = useState(() => parseStoredTime(readStored(pricesUpdatedAtKey)));
  const lastAtRef = useRef(storedAt);
  const refreshBusyRef = useRef(false);

  const refreshDecisionPrices = useCallback(
    async (automatic = false) => {
      const live = stillShown(dataSource);
      refreshBusyRef.current = true;
      setPriceRefreshBusy(true);
      setPriceNews(noPriceNews);
      try {
        const result = await write('refresh_decision_source_prices', {});
        if (!live()) return;
        await loadDecisions(false);
        const news = priceRefreshNews(result, automatic);
        setPriceNews(news);
        // Nothing came through: the next visit tries again.
        if (!news.outage) {
          lastAtRef.current = Date.now();
          writeStored(pricesUpdatedAtKey, machineText(lastAtRef.current));
        }
      } catch (e) {
        if (live()) setPriceNews({ ...noPriceNews, refused: CommandFailure.of(e) });
      } finally {
        refreshBusyRef.current = false;
        setPriceRefreshBusy(false);
      }
    },
    [dataSource, write, loadDecisions, stillShown],
  );

  // Each visit (and each switch while shown) loads; the first visit of a local day also refreshes prices.
  useEffect(() => {
    if (!shown) return;
    const due = isPriceRefreshDue(lastAtRef.current, Date.now()) && !refreshBusyRef.current;
    let current = true;
    void loadDecisions(false).then(() => {
      if (current && due) void refreshDecisionPrices(true);
    });
    return () => {
      current = false;
    };
  }, [shown, dataSource, loadDecisions, refreshDecisionPrices]);

  const fetchPrice = useCallback(
    /** Resolves with the decision's valuation after the fetch, else null (its failure is on the card). */
    async (decisionId: number, symbol: string): Promise<Valuation | null> => {
      setFetchingSymbols((m) => ({ ...m, [symbol]: true }));
      try {
        await write('fetch_current_price', { symbol });
        const v = await read('get_counterfactual', { decisionId });
        setValuations((all) => ({ ...all, [decisionId]: v }));
        return v;
      } catch (e) {
        setValuations((all) => ({ ...all, [decisionId]: { ...all[decisionId], failure: CommandFailure.of(e) } }));
        return null;
      } finally {
        setFetchingSymbols((m) => ({ ...m, [symbol]: false }));
      }
    },
    [read, write, setValuations],
  );

  return { priceRefreshBusy, priceNews, refreshDecisionPrices, fetchingSymbols, fetchPrice };
}
