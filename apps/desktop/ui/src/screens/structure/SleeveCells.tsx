import { useLayoutEffect, useRef, useState } from 'react';
import type { GainCell } from './cells';

/** A gain as percent over dollars, or a dash where there is none. */
export function Gain({ cell }: { cell: GainCell | null }) {
  if (!cell) return <span className="sleeve-return-none">—</span>;
  return (
    <div className={`sleeve-gain-stack ${cell.className}`}>
      <span className="sleeve-gain-pct">{cell.main}</span>
      <span className="sleeve-gain-dollar">{cell.dollars}</span>
    </div>
  );
}

/** Notes on one line with a more/less toggle once they overflow their cell. */
export function Notes({ text, expanded, onToggle }: { text: string; expanded: boolean; onToggle: () => void }) {
  const ref = useRef<HTMLSpanElement>(null);
  const [overflow, setOverflow] = useState(false);
  useLayoutEffect(() => {
    const el = ref.current;
    if (el && !expanded) setOverflow(el.scrollWidth > el.clientWidth);
  }, [text, expanded]);
  return (
    <div className="sleeve-notes-row">
      <span ref={ref} className={expanded ? 'sleeve-notes sleeve-notes--full' : 'sleeve-notes'}>
        {text}
      </span>
      {(overflow || expanded) && (
        <button
          type="button"
          className="link-btn sleeve-notes-toggle"
          onClick={(e) => {
            e.stopPropagation();
            onToggle();
          }}
        >
          {expanded ? 'less' : 'more'}
        </button>
      )}
    </div>
  );
}
