// Exercises the command channel from the window's page and reports through
// the program's own command "probe_report"; the window then closes itself.
const ipc = window.hostIpcObject;
const results = {};

// `call` starts the command; a call that throws at once counts as rejected.
async function settle(name, call) {
  try {
    results[name] = { ok: await call() };
  } catch (error) {
    results[name] = { err: typeof error === 'string' ? error : 'threw ' + String(error) };
  }
}

const frameOutcome = new Promise((resolve) => {
  window.addEventListener('message', (event) => resolve(event.data));
});

async function probe() {
  // The call the first load left unanswered is answered now, to that page.
  await settle('heldReleased', () => ipc.invoke('probe_release'));
  await settle('version', () => ipc.invoke('plugin:app|version'));
  await settle('apiVersion', () => window.hostApiObject.app.version());
  await settle('name', () => ipc.invoke('plugin:app|name'));
  await settle('title', () => ipc.invoke('plugin:window|title'));
  await settle('innerSize', () => ipc.invoke('plugin:window|inner_size'));
  await settle('scaleFactor', () => ipc.invoke('plugin:window|scale_factor'));
  await settle('isMaximized', () => ipc.invoke('plugin:window|is_maximized'));
  await settle('isVisible', () => ipc.invoke('plugin:window|is_visible', { label: 'main' }));
  await settle('otherWindow', () => ipc.invoke('plugin:window|is_visible', { label: 'settings' }));
  await settle('setTitle', () => ipc.invoke('plugin:window|set_title', { value: 'changed' }));
  await settle('dialog', () => window.hostApiObject.dialog.message('hello'));
  await settle('notProvided', () => ipc.invoke('plugin:tray|new', {}));
  await settle('shellFile', () => ipc.invoke('plugin:shell|open', { path: 'file:///etc/passwd' }));
  await settle('shellExecute', () => ipc.invoke('plugin:shell|execute', { program: 'sh', args: ['-c', 'true'] }));
  await settle('unknown', () => ipc.invoke('get_lottery_type'));
  await settle('emptyName', () => ipc.invoke(''));
  await settle('nulName', () => ipc.invoke('get_lottery_type\u0000s'));
  await settle('echo', () => ipc.invoke('probe_echo', { value: [1, '\u4e2d\u6587', null] }));
  await settle('echoDefault', () => ipc.invoke('probe_echo'));
  results.frame = await frameOutcome;
  results.inlineScriptRan = window.inlineScriptRan === true;
  results.hostApiMembers = ['app', 'window', 'dialog', 'shell', 'updater'].filter((name) => name in window.hostApiObject);
  results.hostIpcFrozen = Object.isFrozen(window.hostIpcObject);

  // A link away from the page's origin must leave the page where it is.
  const link = document.createElement('a');
  link.href = 'https://example.invalid/';
  document.body.append(link);
  link.click();
  await new Promise((resolve) => setTimeout(resolve, 500));
  results.location = window.location.href;

  await ipc.invoke('probe_report', results);
  document.getElementById('status').textContent = 'done';
  // The test takes its screenshot first; then the page closes through the host command.
  await ipc.invoke('probe_await_shot');
  await ipc.invoke('plugin:window|close');
}

// The first load reloads the page while a call of its own is still out: the
// probe runs on the reload, so the injected scripts are seen to come back on
// every load and the old page's late answer is seen to harm nothing.
const loads = Number(sessionStorage.getItem('loads') || '0') + 1;
sessionStorage.setItem('loads', String(loads));
if (loads === 1) {
  ipc.invoke('probe_hold');
  ipc.invoke('probe_held').then(() => window.location.reload());
} else {
  results.loads = loads;
  probe().catch((error) => ipc.invoke('probe_report', { failed: String(error) }));
}
