// Chromium driven over its DevTools pipe with no domain turned on beyond the
// page's own (Page, Runtime): no network agent, which a page driven by
// Playwright always carries and which costs the page's main thread several
// milliseconds on every call and its answer. Its pages answer the few methods
// of a Playwright page that the page bench uses.
import { spawn } from 'node:child_process';

/** Starts the browser; `close()` ends it. */
export async function launchPipeBrowser(executablePath, args) {
  const child = spawn(executablePath, [...args, '--remote-debugging-pipe', 'about:blank'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe'],
  });
  const [toBrowser, fromBrowser] = [child.stdio[3], child.stdio[4]];
  const replies = new Map();
  const listeners = new Set();
  let nextId = 1;
  let pending = Buffer.alloc(0);
  // Each message is JSON text ended by a NUL byte.
  fromBrowser.on('data', (chunk) => {
    pending = Buffer.concat([pending, chunk]);
    for (let end = pending.indexOf(0); end >= 0; end = pending.indexOf(0)) {
      const message = JSON.parse(pending.subarray(0, end).toString('utf8'));
      pending = pending.subarray(end + 1);
      const reply = replies.get(message.id);
      if (reply) {
        replies.delete(message.id);
        if (message.error) reply.fail(new Error(`${reply.method}: ${message.error.message}`));
        else reply.ok(message.result);
      } else if (message.method) {
        for (const listener of listeners) listener(message);
      }
    }
  });
  const exited = new Promise((ok) => child.once('exit', ok));
  exited.then(() => {
    for (const reply of replies.values()) reply.fail(new Error(`the browser exited during ${reply.method}`));
  });

  const send = (method, params = {}, sessionId = undefined) =>
    new Promise((ok, fail) => {
      const id = nextId++;
      replies.set(id, { ok, fail, method });
      toBrowser.write(`${JSON.stringify({ id, method, params, sessionId })}\0`);
    });
  const nextEvent = (method, sessionId) =>
    new Promise((ok) => {
      const listener = (message) => {
        if (message.method !== method || message.sessionId !== sessionId) return;
        listeners.delete(listener);
        ok(message.params);
      };
      listeners.add(listener);
    });

  /** A page in a browser context of its own, like a fresh Playwright context. */
  const newPage = async ({ width, height }) => {
    const { browserContextId } = await send('Target.createBrowserContext');
    const { targetId } = await send('Target.createTarget', { url: 'about:blank', browserContextId });
    const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
    const on = (method, params) => send(method, params, sessionId);
    await on('Page.enable');
    await on('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: false });
    return {
      addInitScript: (fn) => on('Page.addScriptToEvaluateOnNewDocument', { source: `(${fn})()` }),
      goto: async (url) => {
        const loaded = nextEvent('Page.loadEventFired', sessionId);
        await on('Page.navigate', { url });
        await loaded;
      },
      evaluate: async (fn) => {
        const { result, exceptionDetails } = await on('Runtime.evaluate', {
          expression: `(${fn})()`,
          returnByValue: true,
          awaitPromise: true,
        });
        if (exceptionDetails) throw new Error(exceptionDetails.exception?.description ?? exceptionDetails.text);
        return result.value;
      },
      waitForTimeout: (ms) => new Promise((ok) => setTimeout(ok, ms)),
      close: async () => {
        await send('Target.closeTarget', { targetId });
        await send('Target.disposeBrowserContext', { browserContextId });
      },
    };
  };

  const close = async () => {
    if (child.exitCode === null) {
      child.kill('SIGTERM');
      await exited;
    }
  };
  return { newPage, close };
}
