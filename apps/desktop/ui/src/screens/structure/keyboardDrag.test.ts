import { describe, expect, it } from 'vitest';
import type { SleeveSummary } from '../../records';
import { centredOn, dragAnnouncements, dropZoneName, nextZone } from './keyboardDrag';

const box = (top: number, left = 0) => ({ top, left, width: 100, height: 20 });
// Listed out of order: the zones are walked in reading order whatever order they registered in.
const zones = [
  { id: 'unsleeved', rect: box(300) },
  { id: 'core', rect: box(0) },
  { id: 'bonds', rect: box(100) },
  { id: 'cash', rect: box(100, 200) },
];

describe('nextZone', () => {
  it.each([
    ['down from the first zone', 'core', 1, 'bonds'],
    ['right along a row', 'bonds', 1, 'cash'],
    ['up from the last zone', 'unsleeved', -1, 'cash'],
    ['past the last zone', 'unsleeved', 1, undefined],
    ['before the first zone', 'core', -1, undefined],
  ] as const)('%s', (_, over, step, expected) => {
    expect(nextZone(zones, over, box(0), step)?.id).toBe(expected);
  });

  it('starts from the dragged place when the symbol is over no zone', () => {
    expect(nextZone(zones, null, box(150), 1)?.id).toBe('unsleeved');
    expect(nextZone(zones, null, box(150), -1)?.id).toBe('cash');
  });

  it('centres the dragged box on the zone', () => {
    expect(centredOn({ top: 100, left: 0, width: 200, height: 40 }, { top: 0, left: 0, width: 50, height: 10 })).toEqual({ x: 75, y: 115 });
  });
});

describe('drag announcements', () => {
  const sleeves = [{ sleeveId: 's1', name: 'Core Market Exposure' }] as SleeveSummary[];

  it.each([
    [{ kind: 'sleeve', sleeveId: 's1' }, 'sleeve Core Market Exposure'],
    [{ kind: 'unsleeve' }, 'Unsleeved Capital'],
    [{ kind: 'uncategorize' }, 'Uncategorized Capital'],
    [{ kind: 'category', category: 'Equity', type: null }, 'category Equity'],
    [{ kind: 'category', category: 'Equity', type: 'Index Fund' }, 'type Index Fund in category Equity'],
  ])('names the zone %j by what the user sees', (target, name) => {
    expect(dropZoneName(target, sleeves)).toBe(name);
  });

  it('say where the symbol is and where it landed', () => {
    const say = dragAnnouncements(sleeves);
    const over = { data: { current: { kind: 'sleeve', sleeveId: 's1' } } };
    expect(say.onDragStart({ active: { id: 'VTI' } })).toBe('Picked up VTI.');
    expect(say.onDragOver({ active: { id: 'VTI' }, over })).toBe('VTI is over sleeve Core Market Exposure.');
    expect(say.onDragEnd({ active: { id: 'VTI' }, over })).toBe('VTI was dropped on sleeve Core Market Exposure.');
    expect(say.onDragEnd({ active: { id: 'VTI' }, over: null })).toBe('VTI was put back: it was over no drop area.');
  });
});
