// The page build step: reads the page document, base64-encodes it as one line
// and writes EditorPageBase64 and kEditorPageSize into a C++ source.
//   node build-page.mjs <output.cpp>
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const page = readFileSync(join(here, 'index.html'));
const text = page.toString('base64');

// Adjacent literals of modest length keep every compiler happy.
const pieces = text.match(/.{1,4096}/g) ?? [''];
const source = [
  '#include "editor/EditorPage.h"',
  '',
  'const char EditorPageBase64[] =',
  ...pieces.map((piece) => `    "${piece}"`),
  '    ;',
  `const std::size_t kEditorPageSize = ${page.length};`,
  '',
].join('\n');

writeFileSync(process.argv[2], source);
