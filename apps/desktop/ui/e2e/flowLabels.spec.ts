import { expect, type Page } from '@playwright/test';
import { textSizes } from '../src/textSize';
import { call, chooseMyPortfolio, positionsHeader, writeFile } from './data';
import { screenshotPath, testWithHost as test, type TestHost } from './host';

// The flow diagram's words (each column's figures, the dates, the sleeves'
// names, the shares in the bands) never lie over one another nor run out of
// the diagram, in every text size and at both window sizes.

/** Ten years of yearly snapshots: two large sleeves and, at the bottom, a small one that grows. */
async function tenYears(host: TestHost): Promise<void> {
  for (let year = 2016; year <= 2026; year++) {
    const grown = 1 + (year - 2016) / 10;
    const row = (account: string, symbol: string, name: string, value: number) =>
      `${account},${symbol},${name},100,$${(value / 100).toFixed(2)},"$${value.toFixed(2)}",+$0.00,+0.00%,"$${value.toFixed(2)}"`;
    const csv = [
      positionsHeader,
      row('Brokerage', 'VTI', 'Vanguard Total Stock Market ETF', 1_850_000 * grown),
      row('Brokerage', 'BND', 'Vanguard Total Bond Market ETF', 1_240_000),
      row('Brokerage', 'SGOV', 'iShares 0-3 Month Treasury Bond ETF', 9_500 * grown * grown),
    ].join('\n');
    await call(host, 'import_fidelity_csvs', { csvPaths: [writeFile(host, `Portfolio_Positions_${year}.csv`, csv)] });
    await call(host, 'create_snapshot', { snapshotDate: `${year}-06-30` });
  }
  for (const [sleeveId, name, symbol] of [
    ['growth', 'Long-Term Growth Engine', 'VTI'],
    ['ballast', 'Ballast', 'BND'],
    ['reserve', 'Cash Reserve for Opportunities', 'SGOV'],
  ] as const) {
    await call(host, 'create_sleeve', { sleeveId, name, role: null, notesMarkdown: null });
    await call(host, 'add_symbol_to_sleeve', { sleeveId, symbol });
  }
}

/** Every word the diagram draws (a name tag as its box), and each pair that overlaps or word outside the diagram. */
function flowLabelFaults(): string[] {
  const svg = document.querySelector('.flow-diagram svg');
  if (!svg) return ['no flow diagram'];
  const frame = svg.getBoundingClientRect();
  const words = [...svg.querySelectorAll('text')].map((t) => {
    const tag = t.previousElementSibling?.tagName === 'rect' && t.parentElement?.tagName === 'g' ? t.previousElementSibling : null;
    return { what: (t.textContent ?? '').trim(), box: (tag ?? t).getBoundingClientRect() };
  });
  const faults: string[] = [];
  const slack = 0.5;
  for (const w of words) {
    const out = Math.max(frame.left - w.box.left, w.box.right - frame.right, frame.top - w.box.top, w.box.bottom - frame.bottom);
    if (out > slack) faults.push(`"${w.what}" runs ${Math.round(out)}px out of the diagram`);
  }
  for (let i = 0; i < words.length; i++) {
    for (let j = i + 1; j < words.length; j++) {
      const a = words[i]!.box;
      const b = words[j]!.box;
      const w = Math.min(a.right, b.right) - Math.max(a.left, b.left);
      const h = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
      if (w > slack && h > slack) faults.push(`"${words[i]!.what}" lies over "${words[j]!.what}" by ${Math.round(w)}×${Math.round(h)}px`);
    }
  }
  return faults;
}

async function openFlow(page: Page, host: TestHost, size: string, width: number, height: number): Promise<string[]> {
  await page.setViewportSize({ width, height });
  await page.addInitScript((textSize) => localStorage.setItem('zarn_text_size', textSize), size);
  await page.goto(host.url);
  await chooseMyPortfolio(page);
  await page.getByRole('button', { name: 'Structure', exact: true }).click();
  await page.getByRole('button', { name: 'Sleeves (Flow)' }).click();
  // drawn with every sampled date and each sleeve's name
  await expect(page.locator('.flow-diagram svg text', { hasText: /2016$/ })).toHaveCount(1);
  await expect(page.locator('.flow-diagram svg text', { hasText: 'Cash Reserve for Opportunities' })).toHaveCount(1);
  await page.screenshot({ path: screenshotPath(`flow-labels-${size}-${width}`) });
  return page.evaluate(flowLabelFaults);
}

for (const size of textSizes) {
  for (const [width, height] of [
    [1024, 700],
    [1280, 1024],
  ] as const) {
    test(`the flow diagram's words lie clear of one another at ${size} text in a ${width}×${height} window`, async ({ page, host }) => {
      await tenYears(host);
      expect(await openFlow(page, host, size, width, height)).toEqual([]);
    });
  }
}
