// A scripted stand-in for `vellumbra-host bridge`, speaking its line protocol,
// so the page tests can run before the real bridge is built:
//   node scripted-plugin.mjs bridge --page OUT.html --page-source EditorPage.cpp [--set "Name=Value"]...
// It writes the stored page, prints the start-up sequence on `loaded`, answers
// `values`, `state` and `set`, applies "SPVFUI" and sends meter texts every 50 ms.
import { readFileSync, writeFileSync } from 'node:fs';
import { createInterface } from 'node:readline';

const args = process.argv.slice(2);
const option = (name) => args.flatMap((arg, i) => (arg === name ? [args[i + 1]] : []));
const [pageOut] = option('--page');
const [pageSource] = option('--page-source');

const onOff = ['off', 'on'];
const params = [
  ['Mixer Enabled', 'bool', 0, 1, 1, 1, onOff],
  ['Tape Enabled', 'bool', 0, 1, 1, 1, onOff],
  ['Mixer Hiss', 'bool', 0, 1, 1, 1, onOff],
  ['Tape Hiss', 'bool', 0, 1, 1, 1, onOff],
  ['Input Gain', 'float', -30, 30, 0, 0.1, 'dB'],
  ['High Shelf Gain', 'float', -15, 15, 0, 0.1, 'dB'],
  ['Peak Gain', 'float', -15, 15, 0, 0.1, 'dB'],
  ['Peak Frequency', 'float', 250, 5000, 1000, 1, 'Hz'],
  ['Low Shelf Gain', 'float', -15, 15, 0, 0.1, 'dB'],
  ['Tape Speed', 'enum', 0, 1, 0, 1, ['Low speed', 'HighSpeed']],
  ['Tape Type', 'enum', 0, 2, 0, 1, ['Type I (Normal)', 'Type II (Chrome)', 'Type IV (Metal)']],
  ['Output Gain', 'float', -30, 30, 0, 0.1, 'dB'],
  ['Oversampling', 'enum', 0, 3, 3, 1, ['None', '2X', '4X', 'Auto']],
  ['Gain Compensation', 'bool', 0, 1, 1, 1, onOff],
  ['Routing', 'enum', 0, 1, 0, 1, ['EQ > Tape', 'Tape > EQ']],
  ['Link', 'bool', 0, 1, 0, 1, onOff],
].map(([name, type, min, max, def, step, texts], id) => ({
  id, name, type, min, max, def, step, texts, log: id === 7, value: def,
}));

const stepped = (p) => p.type !== 'float';
const roundAway = (x) => Math.sign(x) * Math.round(Math.abs(x));
function setPlain(p, v) {
  if (stepped(p)) v = roundAway(v / p.step) * p.step;
  p.value = Math.min(p.max, Math.max(p.min, v));
}
const fromNormalized = (p, n) =>
  p.log ? Math.exp(n * Math.log(p.max / p.min) + Math.log(p.min)) : p.min + n * (p.max - p.min);
const normalized = (p) => Math.min(1, Math.max(0,
  p.log ? (Math.log(p.value) - Math.log(p.min)) / Math.log(p.max / p.min) : (p.value - p.min) / (p.max - p.min)));

for (const setting of option('--set')) {
  const [name, text] = setting.split('=');
  const p = params.find((q) => q.name === name);
  const index = Array.isArray(p.texts) ? p.texts.indexOf(text) : -1;
  setPlain(p, index >= 0 ? index : Number(text));
}

const base64 = readFileSync(pageSource, 'utf8').match(/"([A-Za-z0-9+/=]*)"/g).map((s) => s.slice(1, -1)).join('');
writeFileSync(pageOut, Buffer.from(base64, 'base64'));

const script = (text) => process.stdout.write(text + '\n');
const f6 = (x) => x.toFixed(6);
const b64 = (text) => Buffer.from(text, 'latin1').toString('base64');
const sendValue = (p) => script(`SPVFD(${p.id}, ${f6(normalized(p))})`);

function paramData(p) {
  const label = stepped(p) ? '' : p.texts;
  return `{"id":${p.id}, "name":"${p.name}", "type":"${p.type}", "min":${f6(p.min)}, "max":${f6(p.max)}, `
    + `"default":${f6(p.def)}, "step":${f6(p.step)}, "rate":"control","displayType":${p.log ? 1 : 0},"label":"${label}"}`;
}

let editorOpen = false;
function startUp() {
  editorOpen = true;
  for (const p of params) {
    const data = b64(paramData(p));
    script(`SCMFD(${p.id}, -1, ${data.length + 1}, "${data}")`);
  }
  params.forEach(sendValue);
  const info = b64(JSON.stringify({
    buildDate: 'Jul 19 2023', copyright: 'Copyright 2023 Zelvar', height: 600,
    manufacturer: 'Zelvar', name: 'Vellumbra', version: '1.0.1', width: 800,
  }));
  script(`SAMFD(-2, ${info.length + 1}, "${info}")`);
}

const idle = setInterval(() => {
  if (editorOpen) for (let tag = 0; tag < 4; ++tag) script(`SCVFD(${tag}, -120.000000)`);
}, 50);

function receive(text) {
  const message = JSON.parse(text);
  const p = params[message.paramIdx];
  if (message.msg === 'SPVFUI' && p && typeof message.value === 'number') setPlain(p, fromNormalized(p, message.value));
}

const lines = createInterface({ input: process.stdin });
lines.on('line', (line) => {
  const [command, ...rest] = line.trim().split(/\s+/);
  if (line.startsWith('{')) receive(line);
  else if (command === 'loaded') startUp();
  else if (command === 'close') editorOpen = false;
  else if (command === 'values') script(`// values ${JSON.stringify(params.map((p) => p.value))}`);
  else if (command === 'state') script(`// state ${JSON.stringify({ params: params.map((p) => p.value) })}`);
  else if (command === 'set') {
    const p = params[Number(rest[0])];
    setPlain(p, fromNormalized(p, Number(rest[1])));
    if (editorOpen) sendValue(p);
  }
});
lines.on('close', () => {
  clearInterval(idle);
  process.exit(0);
});
