/** The program's own text of a failure that the page says in other words, for whoever wants it. */
export function ProgramText({ detail }: { detail: string | null | undefined }) {
  if (!detail) return null;
  return (
    // Keyed by the text: another failure's text starts closed.
    <details key={detail} className="program-text">
      <summary>What the program said</summary>
      <code>{detail}</code>
    </details>
  );
}
