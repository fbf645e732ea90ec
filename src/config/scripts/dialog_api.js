// Message and file dialogs, as the read-only member hostApiObject.dialog.
(function () {
  'use strict';
  const api = typeof window === 'undefined' ? undefined : window.hostApiObject;
  if (!api || 'dialog' in api) return;

  const call = (command, args) => window.hostIpcObject.invoke('plugin:dialog|' + command, args);
  // A plain text as options is the dialog's title.
  const optionsOf = (options) => (typeof options === 'string' ? { title: options } : options || {});
  const messageDialog = (command) => (message, options) =>
    call(command, Object.assign({ message: String(message) }, optionsOf(options)));

  const dialog = Object.freeze({
    message: messageDialog('message'),
    ask: messageDialog('ask'),
    confirm: messageDialog('confirm'),
    open: (options) => call('open', { options: optionsOf(options) }),
    save: (options) => call('save', { options: optionsOf(options) }),
  });
  Object.defineProperty(api, 'dialog', { value: dialog, enumerable: true });
})();
