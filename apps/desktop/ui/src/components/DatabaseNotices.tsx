import './databaseNotices.css';

interface Props {
  notices: string[];
}

/** What the program found in the user database at the start, above every screen. */
export function DatabaseNotices({ notices }: Props) {
  if (notices.length === 0) return null;
  return (
    <section className="database-notices" role="alert" aria-label="Database">
      {notices.map((notice) => (
        <p key={notice}>{notice}</p>
      ))}
    </section>
  );
}
