import { fileName } from '../fileName';
import type { DatabaseNotices as State } from '../app/useDatabaseNotices';
import { FailureNotice } from './FailureNotice';
import './databaseNotices.css';

/**
 * What the program found in the user database at the start, above every
 * screen, with the restores it offers. A restore that made the file sound is
 * told as the success it is, not in the alert's style.
 */
export function DatabaseNotices({ notices, restoring, outcome, failure, restore }: State) {
  if (notices.length === 0 && outcome === '' && failure === null) return null;
  if (notices.length === 0 && failure === null) {
    return (
      <section className="database-notices database-notices--done" role="status" aria-label="Database">
        <p>{outcome}</p>
      </section>
    );
  }
  return (
    <section className="database-notices" role="alert" aria-label="Database">
      {notices.map((notice) => (
        <div key={notice.text}>
          <p>{notice.text}</p>
          {notice.restorable.length > 0 && (
            <p className="database-notices__restores">
              {notice.restorable.map((file) => (
                <button key={file} type="button" disabled={restoring !== null} onClick={() => restore(file)}>
                  {restoring === file ? `Restoring ${fileName(file)}...` : `Restore ${fileName(file)}`}
                </button>
              ))}
            </p>
          )}
        </div>
      ))}
      {failure !== null && <FailureNotice failure={failure} lead="Restore failed:" announce={false} />}
      {outcome !== '' && <p role="status">{outcome}</p>}
    </section>
  );
}
