// A hook called on one path only: the lint must refuse this file.
import { useState } from 'react';

export function ConditionalHook({ open }: { open: boolean }) {
  if (!open) return null;
  const [count] = useState(0);
  return <p>{count}</p>;
}
