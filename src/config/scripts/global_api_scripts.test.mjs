// Runs the injected scripts, as the build embeds them, in a fresh context
// with a recording hostIpcObject, the way the window injects them.
// Usage: node --test global_api_scripts.test.mjs (GLOBAL_API_SCRIPTS_INC names the generated file)
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import test from 'node:test';
import vm from 'node:vm';

const generated = readFileSync(process.env.GLOBAL_API_SCRIPTS_INC, 'utf8');
const scripts = [...generated.matchAll(/R"tallyvane_embed\(([\s\S]*?)\)tallyvane_embed"/g)].map((m) => m[1]);

function windowWith(selected, answer = () => null) {
  const calls = [];
  const context = vm.createContext({});
  context.window = context;
  context.hostIpcObject = {
    invoke: (command, args, options) => {
      calls.push(options === undefined ? [command, args] : [command, args, options]);
      return Promise.resolve(answer(command, args));
    },
  };
  for (const index of selected) vm.runInContext(scripts[index], context);
  return { window: context, calls };
}

test('there are four scripts', () => assert.equal(scripts.length, 4));

test('the host API groups the host commands and sends them as plugin:<group>|<command>', async () => {
  const { window, calls } = windowWith([0, 1, 2, 3]);
  const api = window.hostApiObject;
  assert.deepEqual(Object.keys(api), [
    'app', 'event', 'image', 'menu', 'path', 'resources', 'tray', 'webview', 'window', 'dialog', 'shell', 'updater',
  ]);
  await api.app.version();
  await api.window.setTitle({ title: 'x' }, { headers: {} });
  await api.menu.setAsWindowsMenuForNsapp();
  assert.deepEqual(JSON.parse(JSON.stringify(calls)), [
    ['plugin:app|version', {}],
    ['plugin:window|set_title', { title: 'x' }, { headers: {} }],
    ['plugin:menu|set_as_windows_menu_for_nsapp', {}],
  ]);
});

test('the dialog, shell and updater members are read-only', () => {
  const { window } = windowWith([0, 1, 2, 3]);
  for (const member of ['app', 'dialog', 'shell', 'updater']) {
    const before = window.hostApiObject[member];
    assert.throws(() => vm.runInContext(`'use strict'; hostApiObject.${member} = {}`, window), { name: 'TypeError' });
    assert.throws(() => delete window.hostApiObject[member], TypeError);
    assert.equal(window.hostApiObject[member], before);
  }
  assert.throws(() => vm.runInContext(`'use strict'; hostApiObject = {}`, window), { name: 'TypeError' });
});

test('members send their own group commands', async () => {
  const metadata = { rid: 7, version: '0.0.9', currentVersion: '0.0.8' };
  const { window, calls } = windowWith([0, 1, 2, 3], (command) => (command === 'plugin:updater|check' ? metadata : null));
  const api = window.hostApiObject;
  await api.dialog.message('Saved', 'Tallyvane');
  await api.dialog.open({ multiple: true });
  await api.shell.open('https://example.invalid/');
  await api.shell.Command.create('ls', ['-l']).execute();
  const update = await api.updater.check();
  assert.equal(update.version, '0.0.9');
  await update.downloadAndInstall();
  assert.deepEqual(JSON.parse(JSON.stringify(calls)), [
    ['plugin:dialog|message', { message: 'Saved', title: 'Tallyvane' }],
    ['plugin:dialog|open', { options: { multiple: true } }],
    ['plugin:shell|open', { path: 'https://example.invalid/' }],
    ['plugin:shell|execute', { program: 'ls', args: ['-l'], options: {} }],
    ['plugin:updater|check', {}],
    ['plugin:updater|download_and_install', { rid: 7 }],
  ]);
});

test('the update check yields null when there is no update', async () => {
  const { window } = windowWith([0, 3]);
  assert.equal(await window.hostApiObject.updater.check(), null);
});

test('the members are left out where there is no host API', () => {
  const { window } = windowWith([1, 2, 3]);
  assert.equal('hostApiObject' in window, false);
});

test('a host API call without the command channel is rejected', async () => {
  const context = vm.createContext({});
  context.window = context;
  vm.runInContext(scripts[0], context);
  await assert.rejects(context.hostApiObject.app.version(), (error) => error === 'hostIpcObject is not available');
});
