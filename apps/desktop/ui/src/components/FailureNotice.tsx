import { failureWords, type CommandFailure } from '../errors';

interface Props {
  failure: CommandFailure;
  /** What failed, before the sentence ("Backup failed:"); none where the place says it. */
  lead?: string;
  /** The place's own class, beside the notice's. */
  className?: string;
  /** Announced as it appears; off inside a region that announces already. */
  announce?: boolean;
}

/** The one way a command's failure is shown: the user's sentence, and the program's text folded under it. */
export function FailureNotice({ failure, lead, className, announce = true }: Props) {
  const { sentence, programText } = failureWords(failure);
  return (
    <div className={className ? `failure-notice ${className}` : 'failure-notice'} role={announce ? 'alert' : undefined}>
      <span className="failure-notice__sentence">{lead ? `${lead} ${sentence}` : sentence}</span>
      {/* A refusal the program worded for the user has nothing more to unfold. */}
      {programText !== '' && programText !== sentence && (
        // Keyed by the text: another failure's text starts closed.
        <details key={programText} className="program-text">
          <summary>What the program said</summary>
          <code>{programText}</code>
        </details>
      )}
    </div>
  );
}
