// ESLint's recommended checks over the web page's own script and these
// tests (scripts/lint runs it from the top of the tree).
import js from '@eslint/js';
import globals from 'globals';

export default [
  js.configs.recommended,
  {
    files: ['web/page.js'],
    languageOptions: { sourceType: 'script', globals: { ...globals.browser } },
  },
  {
    files: ['tests/web/**/*.mjs'],
    languageOptions: { sourceType: 'module', globals: { ...globals.node } },
  },
  {
    // What runs inside the page (page.evaluate and friends) sees the browser.
    files: ['tests/web/**/*.mjs'],
    languageOptions: { globals: { window: 'readonly', document: 'readonly',
      localStorage: 'readonly', navigator: 'readonly', performance: 'readonly',
      caches: 'readonly', location: 'readonly' } },
  },
  { ignores: ['tests/web/node_modules/**'] },
];
