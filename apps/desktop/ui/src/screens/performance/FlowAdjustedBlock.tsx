import { useEffect, type KeyboardEvent } from 'react';
import { holdFocusPlace } from '../../components/focusPlace';
import type { ModifiedDietzResult } from '../../records';
import { CornerArrow, PreviewTag } from './ChangeBlock';
import { dietzCards, scrubberBounds, signColour } from './dietz';

interface Props {
  dietz: ModifiedDietzResult;
  previewReturn: number | null;
  scrubberOpen: boolean;
  onScrubberOpen: (open: boolean) => void;
  onPreview: (value: number | null) => void;
}

const previewInk = { color: '#64748B', fontStyle: 'italic' } as const;

export function FlowAdjustedBlock({ dietz, previewReturn, scrubberOpen, onScrubberOpen, onPreview }: Props) {
  const cards = dietzCards(dietz, previewReturn);
  const bounds = scrubberBounds(dietz);
  const previewing = cards.previewing;

  useEffect(() => {
    if (!scrubberOpen) return;
    const onKey = (e: globalThis.KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      // The slider that had the focus goes: the focus goes back to the figure that opened it.
      const refocus = document.activeElement instanceof HTMLElement ? holdFocusPlace(document.activeElement) : null;
      onPreview(null);
      onScrubberOpen(false);
      void refocus?.();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [scrubberOpen, onPreview, onScrubberOpen]);

  const toggle = () => onScrubberOpen(!scrubberOpen);
  const onKey = (e: KeyboardEvent) => {
    if (e.key !== 'Enter' && e.key !== ' ') return;
    e.preventDefault();
    toggle();
  };
  const release = () => onPreview(null);

  return (
    <>
      <h3 className="text-base perf-heading perf-heading--block">Flow-Adjusted Performance (Modified Dietz)</h3>
      <div className="perf-grid-4">
        <div className="perf-frame perf-dietz-card">
          {!previewing && <CornerArrow value={cards.returnValue} />}
          <div className="summary-card-label text-md perf-dietz-label">
            Return % (Dietz)
            <PreviewTag reserved={!previewing} />
          </div>
          <div
            className="summary-card-value text-3xl perf-card-value perf-scrub-toggle"
            role="button"
            tabIndex={0}
            title={scrubberOpen ? 'Click to close the sensitivity scrubber' : 'Click to explore: what if return were ±5%?'}
            style={previewing ? previewInk : { color: signColour(cards.returnValue) }}
            onClick={toggle}
            onKeyDown={onKey}
          >
            {cards.returnText}
            {previewing && <span className="perf-preview-diff">{cards.previewDiff}</span>}
            <span className="perf-scrub-caret" aria-hidden="true">
              {scrubberOpen ? '▴' : '▾'}
            </span>
          </div>
          <div className="text-xs perf-dietz-caption">
            Adjusted for deposits/withdrawals
            {!scrubberOpen && !previewing && <span className="perf-scrub-hint">· click % to explore</span>}
          </div>
          {scrubberOpen && (
            <div className="perf-scrubber">
              <input
                type="range"
                aria-label="Hypothetical return percentage"
                min={bounds.min}
                max={bounds.max}
                step="0.25"
                value={previewReturn ?? (dietz.dietz_return_pct ?? 0)}
                onChange={(e) => onPreview(Number(e.target.value))}
                onMouseUp={release}
                onTouchEnd={release}
                onPointerUp={release}
                onBlur={release}
              />
              <div className="perf-scrubber-scale">
                <span>{bounds.minLabel}</span>
                <em>Drag to preview · release to snap back · Esc to close</em>
                <span>{bounds.maxLabel}</span>
              </div>
            </div>
          )}
        </div>
        <div className="perf-frame perf-dietz-card">
          <div className="summary-card-label text-md perf-dietz-label">
            Gain Excl. Flows{previewing && <PreviewTag />}
          </div>
          <div className="summary-card-value text-3xl perf-card-value" style={previewing ? previewInk : { color: signColour(cards.gain) }}>
            {cards.gainText}
          </div>
          <div className="text-xs perf-dietz-caption">Investment returns only</div>
        </div>
        <div className="perf-frame perf-dietz-card">
          <div className="summary-card-label text-md perf-dietz-label">Net External Flows</div>
          <div className="summary-card-value text-3xl perf-card-value" style={{ color: '#0F172A' }}>
            {cards.flowsText}
          </div>
          <div className="text-xs perf-dietz-caption">{cards.flowsCaption}</div>
        </div>
        <div className="perf-frame perf-dietz-card">
          <CornerArrow value={cards.simple} />
          <div className="summary-card-label text-md perf-dietz-label">Simple Return %</div>
          <div className="summary-card-value text-3xl perf-card-value" style={{ color: signColour(cards.simple) }}>
            {cards.simpleText}
          </div>
          <div className="text-xs perf-dietz-caption">Not adjusted for flows</div>
        </div>
      </div>
    </>
  );
}
