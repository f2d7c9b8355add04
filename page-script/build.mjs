// Bundles the page script's modules into the one script the shell runs in
// every page: a function run at once, strict, with no loader at run time.
//
//   node page-script/build.mjs OUT_FILE     (the build does this)
//
// Tests and benchmarks import bundlePageScript() instead.
import { writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { buildSync } from 'esbuild';

const HERE = dirname(fileURLToPath(import.meta.url));

export function bundlePageScript() {
  const result = buildSync({
    entryPoints: [join(HERE, 'main.js')],
    bundle: true,
    format: 'esm',
    target: 'es2020',
    // The shell puts a line before the script, so a directive at the top
    // would not be one: the wrapper holds it.
    banner: { js: "(() => {\n'use strict';" },
    footer: { js: '})();' },
    legalComments: 'none',
    charset: 'utf8',
    write: false,
    logLevel: 'silent',
  });
  return result.outputFiles[0].text;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const out = process.argv[2];
  if (!out) {
    console.error('usage: node page-script/build.mjs OUT_FILE');
    process.exit(2);
  }
  writeFileSync(out, bundlePageScript());
}
