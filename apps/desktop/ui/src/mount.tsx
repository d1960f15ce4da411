import type { QueryClient } from '@tanstack/react-query';
import { StrictMode, startTransition } from 'react';
import { createRoot } from 'react-dom/client';
// The shared sheet comes first: each screen's sheet builds on it.
import './base.css';
import { App } from './App';

/** Draws the app into #root once the document is parsed, its server state in `client`. */
export function mountApp(client: QueryClient): void {
  const draw = () => {
    const root = document.getElementById('root');
    if (!root) return;
    const reactRoot = createRoot(root);
    // Drawn in slices, so the first screen's answers are read in between.
    startTransition(() =>
      reactRoot.render(
        <StrictMode>
          <App client={client} />
        </StrictMode>,
      ),
    );
  };
  if (document.readyState === 'interactive' || document.readyState === 'complete') draw();
  else document.addEventListener('DOMContentLoaded', draw, { once: true });
}
