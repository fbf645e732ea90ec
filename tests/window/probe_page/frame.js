// A nested frame of the page's own origin: it gets no bridge, and a message
// posted straight to the handler, without the run's token, is refused.
const handler = window.webkit.messageHandlers.tallyvaneIpc;
const report = (outcome) => parent.postMessage({ frame: outcome, bridge: typeof window.hostIpcObject }, '*');
handler
  .postMessage(JSON.stringify({ cmd: 'probe_echo', args: { from: 'frame' } }))
  .then((text) => report({ ok: text }), (error) => report({ err: String(error && error.message) }));
