// Lint of the code that runs in pages (the page script's modules and the
// start page's scripts) and of the web tests and the page script's
// benchmark, which drive them (scripts/test lint).
import js from '@eslint/js';
import globals from 'globals';

export default [
  js.configs.recommended,
  {
    files: ['page-script/**/*.js', 'ui/**/*.js'],
    languageOptions: { ecmaVersion: 2022, sourceType: 'module', globals: { ...globals.browser } },
    rules: {
      eqeqeq: ['error', 'always', { null: 'ignore' }],
      'no-var': 'error',
      'prefer-const': 'error',
      'no-implicit-globals': 'error',
    },
  },
  {
    // A classic script, not a module.
    files: ['ui/**/*.js'],
    languageOptions: { sourceType: 'script' },
  },
  {
    files: ['page-script/build.mjs'],
    languageOptions: { ecmaVersion: 2022, sourceType: 'module', globals: { ...globals.node } },
  },
  {
    // Node modules whose callbacks also run in the page (page.evaluate).
    files: ['tests/web/**/*.mjs', 'bench/**/*.mjs'],
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: 'module',
      globals: { ...globals.node, ...globals.browser },
    },
    rules: { 'no-unused-vars': ['error', { args: 'none' }] },
  },
  {
    // The floor's inbox check: a classic script evaluated in a page.
    files: ['bench/**/*.js'],
    languageOptions: { ecmaVersion: 2022, sourceType: 'script', globals: { ...globals.browser } },
  },
];
