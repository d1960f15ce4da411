import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from './App';
import './index.css';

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
