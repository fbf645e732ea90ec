// The update check and the update it finds, as the read-only member
// hostApiObject.updater.
(function () {
  'use strict';
  const api = typeof window === 'undefined' ? undefined : window.hostApiObject;
  if (!api || 'updater' in api) return;

  const call = (command, args) => window.hostIpcObject.invoke('plugin:updater|' + command, args);

  // What the check found; its operations refer to it by its resource id.
  class Update {
    constructor(metadata) {
      this.rid = metadata.rid;
      this.available = true;
      this.currentVersion = metadata.currentVersion;
      this.version = metadata.version;
      this.date = metadata.date;
      this.body = metadata.body;
      this.rawJson = metadata.rawJson;
    }
    download(options) {
      return call('download', Object.assign({ rid: this.rid }, options || {}));
    }
    install() {
      return call('install', { rid: this.rid });
    }
    downloadAndInstall(options) {
      return call('download_and_install', Object.assign({ rid: this.rid }, options || {}));
    }
    close() {
      return window.hostIpcObject.invoke('plugin:resources|close', { rid: this.rid });
    }
  }

  const updater = Object.freeze({
    // Resolves with an Update, or with null when there is none.
    check: (options) => call('check', options || {}).then((metadata) => (metadata ? new Update(metadata) : null)),
    Update,
  });
  Object.defineProperty(api, 'updater', { value: updater, enumerable: true });
})();
