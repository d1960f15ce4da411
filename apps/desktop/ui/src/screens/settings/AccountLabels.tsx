import { holdFocusPlace } from '../../components/focusPlace';
import type { AccountIdSummary } from '../../decisionRecords';
import type { AccountLabelEdits } from './useAccountLabelEdits';
import { formatCount } from '../../format';

interface Props {
  aliases: Record<string, string>;
  accountSummaries: readonly AccountIdSummary[];
  labelEdits: AccountLabelEdits;
}

/**
 * A label for each account: the IDs the transaction files carry, then the
 * accounts of the positions that no history names; typed and saved row by row.
 */
export function AccountLabels({ aliases, accountSummaries, labelEdits }: Props) {
  return (
    <>
      <p>
        Fidelity&apos;s transaction CSVs only carry a raw account ID (e.g. <code>123456789</code>) — no human-readable name
        like the positions CSV does. Label each account once and every holding row, search, export, Decision row and Sankey
        hover will show the friendly name.
      </p>
      {accountSummaries.length === 0 ? (
        <div className="empty-state">No accounts yet — import positions or transaction CSVs from the sections above to see them here.</div>
      ) : (
        <div className="framed-table">
          <table className="zarn-table account-labels">
            <thead>
              <tr>
                <th>Account</th>
                <th>Label</th>
                <th>Symbols seen</th>
                <th className="numeric">Txns</th>
                <th>Last txn</th>
                <th>
                  <span className="visually-hidden">Actions</span>
                </th>
              </tr>
            </thead>
            <tbody>
              {accountSummaries.map((a) => {
                const saved = aliases[a.account_id];
                const pending = labelEdits.pendingLabels[a.account_id];
                const label = `Label for ${a.account_id}`;
                // Kept focusable when there is nothing to save: a disabled button would drop the focus after a save.
                const savable = pending !== undefined && pending !== (saved ?? '');
                const save = () => {
                  if (savable) void labelEdits.save(a.account_id);
                };
                return (
                  <tr key={a.account_id}>
                    <td className="mono-figure">{a.account_id}</td>
                    <td>
                      <input
                        type="text"
                        placeholder="e.g. Rollover IRA"
                        aria-label={label}
                        value={pending ?? saved ?? ''}
                        onChange={(e) => labelEdits.type(a.account_id, e.target.value)}
                        onKeyDown={(e) => {
                          if (e.key === 'Enter') save();
                        }}
                      />
                    </td>
                    <td className="account-symbols">{a.top_symbols.slice(0, 5).join(', ')}</td>
                    <td className="numeric">{formatCount(a.txn_count)}</td>
                    <td className="account-last">{a.most_recent_date ?? '—'}</td>
                    <td>
                      <button type="button" className="zarn-btn zarn-btn--sm" aria-disabled={!savable} onClick={save}>
                        Save
                      </button>
                      {saved !== undefined && (
                        <button
                          type="button"
                          className="zarn-btn zarn-btn--sm"
                          style={{ marginLeft: 6 }}
                          onClick={(e) => {
                            const refocus = holdFocusPlace(e.currentTarget, () => document.querySelector(`input[aria-label="${label}"]`));
                            void labelEdits.clear(a.account_id).then(refocus);
                          }}
                        >
                          Clear
                        </button>
                      )}
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        </div>
      )}
    </>
  );
}
