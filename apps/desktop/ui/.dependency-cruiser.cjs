// The page's layers, from the top down; a module imports only from its own
// layer or the ones below it:
//   1. App.tsx, main.tsx, mount.tsx and screens/: the root, which puts the
//      screens together (screens/table.tsx: which screen draws what)
//   2. components/: render
//   3. the domain folders (performance/, structure/, categories/, ...): a
//      screen's pure calculations and their hooks; each stands alone
//   4. app/: the session hooks
//   5. the modules directly in src/ (records, bridge, format, commands, ...)
// Tests may import whatever they exercise, so only their cycles are checked.
const root = '^src/((App|main|mount)\\.tsx$|screens/)';
const components = '^src/components/';
const domain = '^src/(?!components/|app/|assets/|screens/)([^/]+)/';
const app = '^src/app/';
const test = '\\.test\\.tsx?$';

const above = (from, ...layers) => ({
  from: { path: from, pathNot: test },
  to: { path: layers },
});

module.exports = {
  forbidden: [
    {
      name: 'no-cycle',
      severity: 'error',
      from: {},
      to: { circular: true },
    },
    {
      name: 'components-import-upward',
      severity: 'error',
      ...above(components, root),
    },
    {
      name: 'domain-imports-upward',
      severity: 'error',
      ...above(domain, root, components),
    },
    {
      name: 'domain-imports-sideways',
      comment: 'What two domain folders share belongs in a layer below both.',
      severity: 'error',
      from: { path: domain, pathNot: test },
      to: { path: domain, pathNot: '^src/$1/' },
    },
    {
      name: 'app-imports-upward',
      severity: 'error',
      ...above(app, root, components, domain),
    },
    {
      name: 'base-imports-upward',
      severity: 'error',
      from: { path: '^src/[^/]+$', pathNot: [root, test] },
      to: { path: [root, components, domain, app] },
    },
  ],
  options: {
    doNotFollow: { path: 'node_modules' },
    // Type-only imports are layering too.
    tsPreCompilationDeps: true,
  },
};
