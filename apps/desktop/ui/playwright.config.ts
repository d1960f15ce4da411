import { defineConfig } from '@playwright/test';
import { e2eOut } from './e2e/outDir';

export default defineConfig({
  testDir: 'e2e',
  outputDir: `${e2eOut}/artifacts`,
  // Every test starts its own host on its own data folder, so tests run side by side.
  fullyParallel: true,
  workers: 2,
  timeout: 60_000,
  // A loaded machine draws a screen well past the default 5 s.
  expect: { timeout: 15_000 },
  reporter: [['list']],
  use: {
    browserName: 'chromium',
    viewport: { width: 1280, height: 1024 },
    // Charts and transitions draw their final picture at once.
    reducedMotion: 'reduce',
    launchOptions: {
      // Debian's browser; nothing is downloaded.
      executablePath: '/usr/bin/chromium',
      args: [
        '--headless',
        '--no-sandbox',
        '--disable-gpu',
        '--disable-quic',
        '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
      ],
    },
  },
});
