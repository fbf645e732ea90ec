// The page's only door to the native side. The host injects `hostIpcObject`
// (the command channel) and `hostApiObject` (its public API) before any page
// script runs; in a plain browser neither exists.

export function isHostMode() {
  return typeof window !== 'undefined' && window.hostApiObject !== undefined
}

// Resolves with the command's JSON result or rejects with its message text.
// A missing channel rejects like a failed command, so every caller's
// failure path also covers a broken host.
export function invoke(cmd, args = {}, options) {
  try {
    return Promise.resolve(window.hostIpcObject.invoke(cmd, args, options))
  } catch (err) {
    return Promise.reject(err)
  }
}

export const APP_VERSION_COMMAND = 'plugin:app|version'

export function getAppVersion() {
  return invoke(APP_VERSION_COMMAND)
}

// What a rejection carries is the command's message text; anything else is
// reduced to its message so the store can keep it as a plain string.
export function errorText(err) {
  if (typeof err === 'string') return err
  if (err instanceof Error) return err.message
  return String(err)
}
