import js from '@eslint/js';
import globals from 'globals';
import importPlugin from 'eslint-plugin-import';
import reactHooks from 'eslint-plugin-react-hooks';
import tseslint from 'typescript-eslint';

// The page code's boundaries: a feature folder imports the foundation and other features'
// public surface (their index.ts) only; the foundation imports no feature. Tests and the
// test kits may import anything.
const FEATURES = ['signin', 'dashboard', 'chat', 'documents', 'writing', 'hub', 'developer'];

const importZones = [
  // The foundation stands on its own: nothing else under ui/ (features, app files, test kits).
  { target: './ui/foundation', from: './ui', except: ['./foundation'], message: 'The foundation imports no feature.' },
  ...FEATURES.flatMap((feature) =>
    FEATURES.filter((other) => other !== feature).map((other) => ({
      target: `./ui/${feature}`,
      from: `./ui/${other}`,
      except: ['./index.ts'],
      message: `Import ${other} through its index.ts only.`,
    })),
  ),
];

export default tseslint.config(
  { ignores: ['out', 'build', 'build-*', 'node_modules', 'shell', 'assets'] },
  {
    files: ['**/*.{ts,tsx}'],
    extends: [js.configs.recommended, ...tseslint.configs.recommended],
    languageOptions: { ecmaVersion: 2022, globals: { ...globals.browser, ...globals.node } },
    plugins: { 'react-hooks': reactHooks },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'warn',
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_' }],
    },
  },
  {
    files: ['ui/**/*.{ts,tsx}'],
    ignores: ['ui/**/*.test.{ts,tsx}', 'ui/test/**'],
    plugins: { import: importPlugin },
    settings: { 'import/resolver': { node: { extensions: ['.ts', '.tsx', '.js', '.jsx'] } } },
    rules: {
      'import/no-restricted-paths': ['error', { zones: importZones }],
      // An import the rule cannot resolve would slip past the zones, so it is an error too.
      'import/no-unresolved': ['error', { ignore: ['\\?url$', '\\?worker$', '\\?raw$'] }],
    },
  },
);
