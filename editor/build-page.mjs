// The page build step: inlines the page's own style sheet, fonts, pictures and
// scripts and the pinned web libraries into index.html, writes that document,
// base64-encodes it as one line and writes EditorPageBase64 and
// kEditorPageSize into a C++ source.
//   node build-page.mjs <output.cpp> <output.html> <wordmark.png> <logo.png>
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const [outputSource, outputPage, wordmarkPng, logoPng] = process.argv.slice(2);
if (!logoPng) {
  console.error('usage: node build-page.mjs <output.cpp> <output.html> <wordmark.png> <logo.png>');
  process.exit(2);
}

function library(path) {
  try {
    return readFileSync(join(here, 'node_modules', path));
  } catch {
    console.error(`build-page: ${path} is missing; run tools/setup (npm ci in editor/)`);
    process.exit(1);
  }
}

const own = (name) => readFileSync(join(here, name), 'latin1');
const dataUri = (type, bytes) => `data:${type};base64,${bytes.toString('base64')}`;
const withoutSourceMap = (text) => text.replace(/\n?\/[/*]# sourceMappingURL=[^\n]*/g, '');

// The stored page is pure ASCII: style sheets get CSS escapes for anything else.
const asciiCss = (text) =>
  text.replace(/^@charset "UTF-8";/, '')
    .replace(/[^\x00-\x7f]/gu, (c) => `\\${c.codePointAt(0).toString(16)} `);

function checkedAscii(name, text) {
  const at = text.search(/[^\x00-\x7f]/);
  if (at >= 0) throw new Error(`${name}: character outside ASCII at ${at}`);
  return text;
}

function fontFace(family, file) {
  return `@font-face {
  font-family: '${family}';
  font-style: normal;
  font-weight: 400;
  font-display: swap;
  src: url(${dataUri('font/ttf', library(file))}) format('truetype');
}`;
}

function iconStyles() {
  const fonts = {
    woff2: library('bootstrap-icons/font/fonts/bootstrap-icons.woff2'),
    woff: library('bootstrap-icons/font/fonts/bootstrap-icons.woff'),
  };
  return library('bootstrap-icons/font/bootstrap-icons.css').toString('utf8')
    .replace(/url\("\.\/fonts\/bootstrap-icons\.(woff2?)\?[0-9a-f]*"\)/g,
      (_, kind) => `url(${dataUri(`font/${kind}`, fonts[kind])})`);
}

const styles = [
  own('style.css'),
  [fontFace('Oxanium', '@expo-google-fonts/oxanium/400Regular/Oxanium_400Regular.ttf'),
    fontFace('Titillium Web', '@expo-google-fonts/titillium-web/400Regular/TitilliumWeb_400Regular.ttf')].join('\n'),
  library('bootstrap-css/dist/css/bootstrap.min.css').toString('utf8'),
  iconStyles(),
].map((css) => `<style>\n${asciiCss(withoutSourceMap(css))}\n</style>`);

const scripts = [
  ['jQuery', library('jquery/dist/jquery.min.js').toString('utf8')],
  ['Bootstrap', library('bootstrap-js/dist/js/bootstrap.bundle.min.js').toString('utf8')],
  ['params.js', own('params.js')],
  ['icontrols.js', own('icontrols.js')],
  ['main.js', own('main.js')],
].map(([name, js]) => {
  const text = checkedAscii(name, withoutSourceMap(js));
  if (/<\/script/i.test(text)) throw new Error(`${name} would close its script element`);
  return `<script type='text/javascript'>\n${text}\n</script>`;
});

const pictures = {
  wordmark: dataUri('image/png', readFileSync(wordmarkPng)),
  logo: dataUri('image/png', readFileSync(logoPng)),
};

function replaceOnce(text, marker, replacement) {
  if (text.split(marker).length !== 2) throw new Error(`index.html needs exactly one ${marker}`);
  return text.replace(marker, () => replacement);
}

let page = own('index.html');
page = replaceOnce(page, '<!-- styles -->', styles.join('\n'));
page = replaceOnce(page, '<!-- scripts -->', scripts.join('\n'));
page = page.replace(/\{\{(wordmark|logo)\}\}/g, (_, name) => pictures[name]);
page = checkedAscii('page', page);
if (!page.startsWith('<!DOCTYPE html>') || !page.endsWith('</html>\n')) {
  throw new Error('index.html must begin with <!DOCTYPE html> and end with </html> and a line feed');
}

const bytes = Buffer.from(page, 'latin1');
writeFileSync(outputPage, bytes);

// Adjacent literals of modest length keep every compiler happy.
const pieces = bytes.toString('base64').match(/.{1,4096}/g) ?? [''];
writeFileSync(outputSource, [
  '#include "editor/EditorPage.h"',
  '',
  'const char EditorPageBase64[] =',
  ...pieces.map((piece) => `    "${piece}"`),
  '    ;',
  `const std::size_t kEditorPageSize = ${bytes.length};`,
  '',
].join('\n'));
