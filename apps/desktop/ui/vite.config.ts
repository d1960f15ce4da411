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
const fontFiles = Object.values(fixedAssetNames).filter((name) => name.endsWith('.woff2'));

// The page asks for the rest of its script (the entry loads it as one chunk)
// and for its fonts beside the entry, instead of once the entry has run and
// the first text is laid out: a font that arrives after the first draw lays
// the whole page out again.
const preloadStartFiles: Plugin = {
  name: 'preload-start-files',
  apply: 'build',
  transformIndexHtml: () => [
    { tag: 'link', attrs: { rel: 'modulepreload', crossorigin: true, href: `./${mountChunk}` }, injectTo: 'head' },
    ...fontFiles.map((name) => ({
      tag: 'link',
      attrs: { rel: 'preload', as: 'font', type: 'font/woff2', crossorigin: true, href: `./${name}` },
      injectTo: 'head' as const,
    })),
  ],
};

export default defineConfig({
  base: './',
  plugins: [react(), preloadStartFiles],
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
