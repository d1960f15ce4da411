// Stand-in page until the front-end build is embedded: shows whether the back
// end answers over the bridge.
const out = document.getElementById('health');
const bridge = window.__ZARN_BRIDGE__;
if (!bridge) {
  out.textContent = 'no bridge';
} else {
  bridge.invoke('health_check', {}).then(
    (value) => { out.textContent = `health_check answered ${JSON.stringify(value)}`; },
    (error) => { out.textContent = `health_check failed: ${error}`; },
  );
}
