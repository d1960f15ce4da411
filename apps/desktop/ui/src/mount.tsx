import { StrictMode, startTransition } from 'react';
import { createRoot } from 'react-dom/client';
// The shared sheet comes first: each screen's sheet builds on it.
import './base.css';
import { App } from './App';

/** Draws the app into #root once the document is parsed. */
export function mountApp(): void {
  const draw = () => {
    const root = document.getElementById('root');
    if (!root) return;
    const reactRoot = createRoot(root);
    // Drawn in slices, so the answers of the start-up calls are read in
    // between and the calls that wait for them leave before the first frame.
    startTransition(() =>
      reactRoot.render(
        <StrictMode>
          <App />
        </StrictMode>,
      ),
    );
  };
  if (document.readyState === 'interactive' || document.readyState === 'complete') draw();
  else document.addEventListener('DOMContentLoaded', draw, { once: true });
}
