import { basename } from 'node:path';
import react from '@vitejs/plugin-react';
import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';

// The desktop program's asset table and the page itself address these files
// by name, so every emitted file gets its fixed name; an unknown file fails
// the build instead of appearing under a name nothing serves.
const fixedAssetNames: Record<string, string> = {
  'index.css': 'assets/index-DFdzbZu3.css',
  // vite asks for the style sheet's folder under this name before emitting it
  'style.css': 'assets/index-DFdzbZu3.css',
  'zarn-logo.png': 'assets/zarn-logo-CK18iIZ_.png',
  'inter-latin-400-normal.woff2': 'assets/Inter-Regular-COLGFB3M.woff2',
  'inter-latin-500-normal.woff2': 'assets/Inter-Medium-CDhBSFyE.woff2',
  'inter-latin-600-normal.woff2': 'assets/Inter-SemiBold-BAEEcJ4E.woff2',
  'inter-latin-700-normal.woff2': 'assets/Inter-Bold-BOs3KVhN.woff2',
  'jetbrains-mono-latin-500-normal.woff2': 'assets/JetBrainsMono-Medium-3S3k2nMz.woff2',
  'jetbrains-mono-latin-600-normal.woff2': 'assets/JetBrainsMono-SemiBold-BM8Dc2t-.woff2',
};

const mountChunk = 'assets/mount-Dq4Lk7Zs.js';

// The entry loads the rest of the page as one chunk: the page asks for that
// chunk beside the entry, instead of once the entry has run.
const preloadMountChunk: Plugin = {
  name: 'preload-mount-chunk',
  apply: 'build',
  transformIndexHtml: () => [{ tag: 'link', attrs: { rel: 'modulepreload', crossorigin: true, href: `./${mountChunk}` }, injectTo: 'head' }],
};

export default defineConfig({
  base: './',
  plugins: [react(), preloadMountChunk],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    cssCodeSplit: false,
    modulePreload: { polyfill: false },
    reportCompressedSize: false,
    rollupOptions: {
      output: {
        entryFileNames: 'assets/index-CISy8lSZ.js',
        // The entry loads the rest of the page as this one chunk.
        chunkFileNames: (chunk) => {
          if (chunk.name === 'mount') return mountChunk;
          throw new Error(`unexpected extra chunk ${chunk.name}: the page loads its entry and one chunk`);
        },
        assetFileNames: (asset) => {
          const name = basename(asset.names[0] ?? '');
          const fixed = fixedAssetNames[name];
          if (!fixed) throw new Error(`asset without a fixed name: ${name}`);
          return fixed;
        },
      },
    },
  },
  test: {
    include: ['src/**/*.test.{ts,tsx}'],
    // Dates must be read as local midnight; a zone west of UTC shows the fault.
    env: { TZ: 'America/Los_Angeles' },
    // A busy machine runs the rendering tests well past the default 5 s.
    testTimeout: 20000,
  },
});
