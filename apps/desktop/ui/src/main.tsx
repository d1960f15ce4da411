import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
// The shared sheet comes first: each screen's sheet builds on it.
import './base.css';
import { App } from './App';

function mountApp(): void {
  const root = document.getElementById('root');
  if (!root) return;
  createRoot(root).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
}

if (document.readyState === 'interactive' || document.readyState === 'complete') mountApp();
else document.addEventListener('DOMContentLoaded', mountApp, { once: true });
