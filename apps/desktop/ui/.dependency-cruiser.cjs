// The page's layers, from the top down; a module imports only from its own
// layer or the ones below it:
//   1. App.tsx, main.tsx, mount.tsx and screens/table.tsx: the root, which
//      puts the screens together (screens/table.tsx: which screen draws what)
//   2. screens/<screen>/: one folder per screen holding its components, hooks
//      and calculations; each stands alone
//   3. the files directly in screens/ (session.ts): what the screens share
//   4. components/: shared components, which only render
//   5. the shared folders (categories/, holding/, windowing/, ...): pure
//      calculations and hooks more than one screen uses; each stands alone
//   6. app/: the session hooks
//   7. the modules directly in src/ (records, bridge, format, commands, ...)
// Tests may import whatever they exercise, so only their cycles are checked.
const root = '^src/((App|main|mount)\\.tsx|screens/table\\.tsx)$';
const screens = '^src/screens/';
const screen = '^src/screens/([^/]+)/';
const screensShared = '^src/screens/[^/]+$';
const components = '^src/components/';
const shared = '^src/(?!components/|app/|assets/|screens/)([^/]+)/';
const app = '^src/app/';
const test = '\\.test\\.tsx?$';

const above = (from, ...layers) => ({
  from: { path: from, pathNot: [root, test] },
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
      name: 'screens-import-upward',
      severity: 'error',
      ...above(screens, root),
    },
    {
      name: 'screens-import-each-other',
      comment: 'What two screens share belongs in a shared folder below both.',
      severity: 'error',
      from: { path: screen, pathNot: test },
      to: { path: '^src/screens/[^/]+/', pathNot: '^src/screens/$1/' },
    },
    {
      name: 'screens-shared-imports-a-screen',
      severity: 'error',
      ...above(screensShared, '^src/screens/[^/]+/'),
    },
    {
      name: 'components-import-upward',
      severity: 'error',
      ...above(components, root, screens),
    },
    {
      name: 'shared-imports-upward',
      severity: 'error',
      ...above(shared, root, screens, components),
    },
    {
      name: 'shared-imports-sideways',
      comment: 'What two shared folders share belongs in a layer below both.',
      severity: 'error',
      from: { path: shared, pathNot: test },
      to: { path: shared, pathNot: '^src/$1/' },
    },
    {
      name: 'app-imports-upward',
      severity: 'error',
      ...above(app, root, screens, components, shared),
    },
    {
      name: 'base-imports-upward',
      severity: 'error',
      ...above('^src/[^/]+$', screens, components, shared, app),
    },
  ],
  options: {
    doNotFollow: { path: 'node_modules' },
    // Type-only imports are layering too.
    tsPreCompilationDeps: true,
  },
};
