import { fileName } from '../fileName';
import type { DatabaseNotices as State } from '../app/useDatabaseNotices';
import './databaseNotices.css';

/** What the program found in the user database at the start, above every screen, with the restores it offers. */
export function DatabaseNotices({ notices, restoring, outcome, restore }: State) {
  if (notices.length === 0 && outcome === '') return null;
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
      {outcome !== '' && <p role="status">{outcome}</p>}
    </section>
  );
}
