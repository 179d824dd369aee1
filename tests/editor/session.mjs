// One editor session for the page tests: a live plug-in instance behind
// `vellumbra-host bridge`, and the stored page in Debian's Chromium wired to
// it as the system web view would be: script texts from the plug-in are
// evaluated in the page, and the page's IPlugSendMsg posts to a message
// handler named "callback" whose messages go back to the instance.
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

// The bridge command up to its per-session options, as a JSON array.
const bridgeCommand = JSON.parse(process.env.VELLUMBRA_BRIDGE);
export const screenshotDir = process.env.VELLUMBRA_SCREENSHOTS;

const chromiumArgs = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

// What the framework places into every document before the page's scripts
// (assigned to window: init scripts run inside a function here).
const frameworkScripts = `
window.webkit = { messageHandlers: { callback: {
  postMessage: (message) => window.vellumbraPostToPlugin(JSON.stringify(message)),
} } };
window.IPlugSendMsg = function IPlugSendMsg(m) { webkit.messageHandlers.callback.postMessage(m); };
document.addEventListener('contextmenu', event => event.preventDefault());
`;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

class Bridge {
  constructor(pagePath, settings) {
    const [program, ...args] = bridgeCommand;
    const sets = settings.flatMap((setting) => ['--set', setting]);
    this.process = spawn(program, [...args, '--page', pagePath, ...sets], { stdio: ['pipe', 'pipe', 'inherit'] });
    this.exited = new Promise((resolve) => this.process.on('exit', (code) => resolve(code)));
    this.answers = [];
    this.scriptListener = () => {};
    createInterface({ input: this.process.stdout }).on('line', (line) => {
      if (line.startsWith('//')) this.answers.shift()?.(line);
      else this.scriptListener(line);
    });
  }

  send(line) {
    this.process.stdin.write(line + '\n');
  }

  query(command, prefix) {
    return new Promise((resolve) => {
      this.answers.push((line) => resolve(JSON.parse(line.slice(prefix.length))));
      this.send(command);
    });
  }

  values() { return this.query('values', '// values '); }
  state() { return this.query('state', '// state '); }

  async close() {
    this.process.stdin.end();
    return this.exited;
  }
}

export class EditorSession {
  // Opens the editor: starts the instance, loads the page and runs the
  // start-up sequence. settings are "Name=Value" texts for the instance.
  // The bridge plays its demo signal through the instance; with liveMeters
  // false its meter texts are recorded but kept from the page, so a test can
  // hand the meters levels of its own. With withholdValues the parameter
  // values are recorded but kept from the page, whose controls then stay as
  // they are before their first value.
  static async open({
    viewport = { width: 800, height: 600 }, colorScheme = 'dark', settings = [], liveMeters = true, withholdValues = false,
  } = {}) {
    const session = new EditorSession();
    session.liveMeters = liveMeters;
    session.withholdValues = withholdValues;
    await session.start(viewport, colorScheme, settings);
    return session;
  }

  async start(viewport, colorScheme, settings) {
    // The process id tells which run a folder left behind belongs to.
    this.folder = mkdtempSync(join(tmpdir(), `vellumbra-page-${process.pid}-`));
    this.pagePath = join(this.folder, 'editor.html');
    this.pageUrl = pathToFileURL(this.pagePath).href;
    this.scripts = [];
    this.messages = [];
    this.problems = [];
    this.pending = Promise.resolve();

    this.bridge = new Bridge(this.pagePath, settings);
    // The first answer proves the page is written.
    this.stateBeforeOpening = await this.bridge.state();

    const userData = join(this.folder, 'user-data');
    mkdirSync(userData);
    this.context = await chromium.launchPersistentContext(userData, {
      executablePath: '/usr/bin/chromium',
      headless: true,
      args: chromiumArgs,
      viewport,
      colorScheme,
    });
    this.page = this.context.pages()[0] ?? await this.context.newPage();
    this.watchForProblems();
    await this.context.exposeFunction('vellumbraPostToPlugin', (json) => {
      this.messages.push(JSON.parse(json));
      this.bridge.send(json);
    });
    await this.context.addInitScript(frameworkScripts);

    await this.page.goto(this.pageUrl, { waitUntil: 'load' });
    this.bridge.scriptListener = (line) => this.evaluate(line);
    this.bridge.send('loaded');
    await this.waitForScript((line) => line.startsWith('SAMFD(-2,'));
  }

  // Every request but the page itself, and every console error, is a fault.
  watchForProblems() {
    this.context.on('request', (request) => {
      const url = request.url();
      if (url !== this.pageUrl && !url.startsWith('data:')) this.problems.push(`request ${url}`);
    });
    this.context.route('**/*', (route) =>
      route.request().url() === this.pageUrl ? route.continue() : route.abort());
    this.page.on('console', (message) => {
      if (message.type() === 'error') this.problems.push(`console error: ${message.text()}`);
    });
    this.page.on('pageerror', (error) => this.problems.push(`page error: ${error.message}`));
  }

  // Script texts from the plug-in run in the page one after the other, in
  // the order they were made.
  evaluate(line) {
    this.scripts.push(line);
    if (!this.liveMeters && line.startsWith('SCVFD(')) return;
    if (this.withholdValues && line.startsWith('SPVFD(')) return;
    this.pending = this.pending.then(() => this.page.evaluate(line)).catch((error) => {
      if (!this.closing) this.problems.push(`script ${line}: ${error.message}`);
    });
  }

  async waitForScript(matches, timeoutMs = 10000) {
    for (const deadline = Date.now() + timeoutMs; Date.now() < deadline; await sleep(10)) {
      if (this.scripts.some(matches)) {
        await this.pending;
        return;
      }
    }
    throw new Error('the plug-in did not send the expected script text');
  }

  // Script texts other than the meters'.
  parameterScripts() {
    return this.scripts.filter((line) => !line.startsWith('SCVFD('));
  }

  // A host automation change; returns once the page has run the "SPVFD".
  async hostSets(paramIdx, normalized) {
    const count = this.scripts.length;
    this.bridge.send(`set ${paramIdx} ${normalized}`);
    await this.waitForScript((line, i) => i >= count && line.startsWith(`SPVFD(${paramIdx},`));
  }

  // The live instance's plain value of one parameter, once the page's
  // messages so far have reached it.
  async value(paramIdx) {
    await this.page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
    return (await this.bridge.values())[paramIdx];
  }

  async screenshot(name) {
    mkdirSync(screenshotDir, { recursive: true });
    const path = join(screenshotDir, name);
    await this.page.screenshot({ path });
    return path;
  }

  async close() {
    this.closing = true;
    this.bridge.send('close');
    await this.context.close();
    const exitCode = await this.bridge.close();
    rmSync(this.folder, { recursive: true, force: true });
    return exitCode;
  }
}
