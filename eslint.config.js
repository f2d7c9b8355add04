// Lint of the code that runs in pages: the page script's modules and the
// start page's script (scripts/test lint).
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
];
