// A failure's words read outside the failure component: the lint must refuse this file.
import { failureWords, type CommandFailure } from '../src/errors';

export function RawFailure({ failure }: { failure: CommandFailure }) {
  return <p>{failureWords(failure).programText}</p>;
}
