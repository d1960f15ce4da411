import { useEffect, useState } from 'react';
import { hasBridge, invoke } from '../bridge';

/**
 * What the user must know of the user database (a damaged file, an empty one
 * kept aside), asked once `ready`: the check reads the whole file, so it waits
 * for the first screen. A check that fails tells nothing.
 */
export function useDatabaseNotices(ready: boolean): string[] {
  const [notices, setNotices] = useState<string[]>([]);
  useEffect(() => {
    if (!ready || !hasBridge()) return;
    let current = true;
    invoke('check_database_file', {}).then(
      (found) => {
        if (current) setNotices(found);
      },
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, [ready]);
  return notices;
}
