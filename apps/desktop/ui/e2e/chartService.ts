import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { test as base } from '@playwright/test';
import { installBridge, startHost, type TestHost } from './host';

// A price service on 127.0.0.1 that answers every chart request with one
// close a day over the asked range, the same close for a symbol every day,
// so that a price fetched twice reads the same.

export interface ChartService {
  url: string;
  /** Off, the service answers every request with 503, as one that is down. */
  setAnswering(on: boolean): void;
  close(): Promise<void>;
}

const dayS = 86_400;

/** A symbol's close: a fixed value of its own, so that symbols differ. */
function closeOf(symbol: string): number {
  return 50 + ([...symbol].reduce((sum, c) => sum + c.charCodeAt(0), 0) % 200);
}

function chartAnswer(symbol: string, from: number, to: number): string {
  // One an hour into each UTC day the range touches, today's too.
  const timestamps: number[] = [];
  for (let t = Math.floor(from / dayS) * dayS + 3600; t <= to + dayS && timestamps.length < 3660; t += dayS) timestamps.push(t);
  const closes = timestamps.map(() => closeOf(symbol));
  return JSON.stringify({
    chart: { result: [{ meta: { symbol }, timestamp: timestamps, indicators: { quote: [{ close: closes }] } }], error: null },
  });
}

export async function startChartService(): Promise<ChartService> {
  let answering = true;
  const server: Server = createServer((req, res) => {
    if (!answering) {
      res.writeHead(503).end();
      return;
    }
    const url = new URL(req.url ?? '/', 'http://127.0.0.1');
    const symbol = decodeURIComponent(url.pathname.split('/').pop() ?? '');
    const now = Math.floor(Date.now() / 1000);
    const from = Number(url.searchParams.get('period1') ?? now - 30 * dayS);
    const to = Number(url.searchParams.get('period2') ?? now);
    res.writeHead(200, { 'Content-Type': 'application/json' });
    res.end(chartAnswer(symbol, from, to));
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${(server.address() as AddressInfo).port}`,
    setAnswering: (on) => {
      answering = on;
    },
    close: () => new Promise<void>((resolve) => server.close(() => resolve())),
  };
}

/** A test with its own price service (`prices`) and a test host that asks it for prices, the bridge installed in the page. */
export const testWithPriceService = base.extend<{ prices: ChartService; host: TestHost }>({
  prices: async ({}, use) => {
    const service = await startChartService();
    await use(service);
    await service.close();
  },
  host: async ({ page, prices }, use) => {
    const host = await startHost(undefined, prices.url);
    await installBridge(page);
    await use(host);
    await host.stop();
  },
});
