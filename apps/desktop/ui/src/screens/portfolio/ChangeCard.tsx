import { changeArrow, formatShortDate, formatSignedDollars, formatSignedPercent, machineText } from '../../format';
import type { LeadingSleeve, PortfolioDelta } from '../../portfolio';

const gainInk = 'rgb(27, 94, 32)';
const gainSubInk = 'rgb(56, 142, 60)';
const lossInk = '#b91c1c';
const mutedInk = '#94A3B8';

const ink = (x: number, up: string) => (x < 0 ? lossInk : up);

function Placeholder({ text }: { text: string }) {
  return (
    <>
      <div className="change-main" style={{ color: mutedInk }}>
        —
      </div>
      <div className="change-sub" style={{ color: mutedInk }}>
        {text}
      </div>
    </>
  );
}

function PortfolioHalf({ delta }: { delta: PortfolioDelta | null }) {
  if (!delta) return <Placeholder text="No previous snapshot" />;
  const since = ` since ${formatShortDate(delta.previousDate, 'en-US')}`;
  return (
    <>
      <div className="change-main" style={{ color: ink(delta.dollarChange, gainInk) }}>
        {changeArrow(delta.dollarChange)} {formatSignedDollars(delta.dollarChange, 'en-US')}
      </div>
      <div className="change-sub" style={{ color: ink(delta.dollarChange, gainSubInk) }}>
        {delta.percentChange === null ? '' : formatSignedPercent(delta.percentChange)}
        {since}
      </div>
    </>
  );
}

interface SleeveHalfProps {
  sleeve: LeadingSleeve;
  count: number;
  index: number;
  paused: boolean;
  stopped: boolean;
  names: readonly string[];
  onOpenStructure: () => void;
  onPick: (index: number) => void;
  onStop: (stopped: boolean) => void;
}

function SleeveHalf({ sleeve, count, index, paused, stopped, names, onOpenStructure, onPick, onStop }: SleeveHalfProps) {
  return (
    <>
      <button type="button" className="link-btn change-card-heading" title="Open Structure tab to configure sleeves" onClick={onOpenStructure}>
        {index === 0 ? 'Leading Sleeve' : 'Sleeve'}
      </button>
      {sleeve.state === 'no-sleeves' && <Placeholder text="No sleeves yet. Define them in Structure." />}
      {sleeve.state === 'no-history' && <Placeholder text="Not enough history yet" />}
      {sleeve.state === 'ok' && (
        <>
          <div className="change-sleeve-name" title={sleeve.name}>
            {sleeve.name}
          </div>
          <div className="change-main change-mono" style={{ color: ink(sleeve.dollarChange, gainInk) }}>
            {changeArrow(sleeve.dollarChange)} {formatSignedDollars(sleeve.dollarChange, 'en-US')}
            {sleeve.percentChange !== null && ` (${formatSignedPercent(sleeve.percentChange)})`}
          </div>
          <div className="change-sub" style={{ color: ink(sleeve.dollarChange, gainSubInk) }}>
            since {formatShortDate(sleeve.previousDate, 'en-US')}
          </div>
          {count > 1 && (
            <div className="rotation-dots" title={paused ? 'Paused' : 'Auto-rotating · hover or focus to pause'}>
              <button
                type="button"
                className="rotation-pause"
                aria-label="Pause rotation"
                aria-pressed={stopped}
                title={stopped ? 'Resume rotation' : 'Pause rotation'}
                onClick={() => onStop(!stopped)}
              >
                {stopped ? '▶' : '❚❚'}
              </button>
              {names.map((name, i) => (
                <button
                  key={`${machineText(i)}-${name}`}
                  type="button"
                  className="rotation-dot"
                  aria-label={`Show ${name}`}
                  style={{ background: i === index ? '#475569' : '#CBD5E1' }}
                  onClick={() => onPick(i)}
                />
              ))}
            </div>
          )}
        </>
      )}
    </>
  );
}

interface Props extends SleeveHalfProps {
  delta: PortfolioDelta | null;
  onHover: (over: boolean) => void;
  onFocusInside: (inside: boolean) => void;
}

export function ChangeCard({ delta, onHover, onFocusInside, ...sleeve }: Props) {
  return (
    <div className="summary-card change-card">
      <div className="label">Changes Since Last Update</div>
      <div className="change-halves">
        <div className="change-half">
          <div className="change-card-heading">Portfolio</div>
          <PortfolioHalf delta={delta} />
        </div>
        <div
          className="change-half"
          onMouseEnter={() => onHover(true)}
          onMouseLeave={() => onHover(false)}
          onFocus={() => onFocusInside(true)}
          onBlur={(e) => !e.currentTarget.contains(e.relatedTarget) && onFocusInside(false)}
        >
          <SleeveHalf {...sleeve} />
        </div>
      </div>
    </div>
  );
}
