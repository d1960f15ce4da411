import type { ReactNode } from 'react';
import { outcomeColour, type ImportOutcome } from '../importOutcome';

/** An import's outcome line, with what was not read listed under it. */
export function ImportOutcomeStatus({ outcome, className }: { outcome: ImportOutcome; className: string }) {
  return (
    <div className={className} style={{ color: outcomeColour[outcome.tone] }}>
      {outcome.line}
      {outcome.notes.length > 0 && (
        <ul className="import-notes">
          {outcome.notes.map((note) => (
            <li key={note}>{note}</li>
          ))}
        </ul>
      )}
    </div>
  );
}

/**
 * Where an import's outcome appears, in the page from the start so that a
 * screen reader hears each outcome (and the busy line before it) when it comes.
 */
export function OutcomeRegion({ children }: { children: ReactNode }) {
  return <div role="status">{children}</div>;
}
