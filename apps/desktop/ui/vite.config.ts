import react from '@vitejs/plugin-react';
import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';

// Every file keeps its plain name: the desktop program embeds the folder as it
// stands, and the shell serves it under these names.
const mountChunk = 'assets/mount.js';

// The page asks for the rest of its script (the entry loads it as one chunk)
// and for its fonts beside the entry, instead of once the entry has run and
// the first text is laid out: a font that arrives after the first draw lays
// the whole page out again.
const preloadStartFiles: Plugin = {
  name: 'preload-start-files',
  apply: 'build',
  transformIndexHtml: (_html, { bundle }) => [
    { tag: 'link', attrs: { rel: 'modulepreload', crossorigin: true, href: `./${mountChunk}` }, injectTo: 'head' },
    ...Object.keys(bundle ?? {})
      .filter((name) => name.endsWith('.woff2'))
      .map((name) => ({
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
        entryFileNames: 'assets/index.js',
        // The entry loads the rest of the page as this one chunk.
        chunkFileNames: (chunk) => {
          if (chunk.name === 'mount') return mountChunk;
          throw new Error(`unexpected extra chunk ${chunk.name}: the page loads its entry and one chunk`);
        },
        // vite names the one style sheet after the library form's default
        assetFileNames: (asset) => (asset.names.includes('style.css') ? 'assets/index.css' : 'assets/[name][extname]'),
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
