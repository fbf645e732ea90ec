// The window layer's API for the page, one member per host command group.
// Every function sends the host command "plugin:<group>|<command>" through
// hostIpcObject and returns its promise.
(function () {
  'use strict';
  if (typeof window === 'undefined' || 'hostApiObject' in window) return;

  const groups = /*@CORE_COMMANDS@*/;
  const camelCase = (name) => name.replace(/_([a-z])/g, (_, letter) => letter.toUpperCase());

  function invoke(command, args, options) {
    const ipc = window.hostIpcObject;
    if (!ipc || typeof ipc.invoke !== 'function') {
      return Promise.reject('hostIpcObject is not available');
    }
    return ipc.invoke(command, args === undefined ? {} : args, options);
  }

  const api = {};
  for (const [group, commands] of Object.entries(groups)) {
    const members = {};
    for (const command of commands) {
      const name = 'plugin:' + group + '|' + command;
      members[camelCase(command)] = (args, options) => invoke(name, args, options);
    }
    Object.defineProperty(api, group, { value: Object.freeze(members), enumerable: true });
  }
  Object.defineProperty(window, 'hostApiObject', { value: api, enumerable: true });
})();
