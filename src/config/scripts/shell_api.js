// Opening links and files, and running programs, as the read-only member
// hostApiObject.shell.
(function () {
  'use strict';
  const api = typeof window === 'undefined' ? undefined : window.hostApiObject;
  if (!api || 'shell' in api) return;

  const call = (command, args) => window.hostIpcObject.invoke('plugin:shell|' + command, args);

  class Child {
    constructor(pid) {
      this.pid = pid;
    }
    write(data) {
      return call('stdin_write', { pid: this.pid, buffer: typeof data === 'string' ? data : Array.from(data) });
    }
    kill() {
      return call('kill', { cmd: 'killChild', pid: this.pid });
    }
  }

  class Command {
    constructor(program, args, options) {
      this.program = program;
      this.args = args === undefined ? [] : [].concat(args);
      this.options = options || {};
    }
    static create(program, args, options) {
      return new Command(program, args, options);
    }
    // Runs the program to its end: { code, signal, stdout, stderr }.
    execute() {
      return call('execute', { program: this.program, args: this.args, options: this.options });
    }
    spawn() {
      return call('spawn', { program: this.program, args: this.args, options: this.options }).then(
        (pid) => new Child(pid),
      );
    }
  }

  const shell = Object.freeze({
    // Opens an address or file with the system's handler, or with `openWith`.
    open: (path, openWith) => call('open', openWith === undefined ? { path } : { path, with: openWith }),
    Command,
    Child,
  });
  Object.defineProperty(api, 'shell', { value: shell, enumerable: true });
})();
